// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BatchRun.h"

#include "engine/BatchPlan.h"
#include "engine/FileSystem.h"
#include "engine/PosixFileSystem.h"
#include "engine/RunPlan.h"
#include "engine/TempName.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::string_view baseName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The path with " (number)" before the extension of its name: "d/a.jpg" -> "d/a (2).jpg".
// A leading dot starts no extension.
std::string numberedName(std::string_view path, int number)
{
    const auto nameStart = path.size() - baseName(path).size();
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= nameStart)
        dot = path.size();
    std::string numbered(path.substr(0, dot));
    numbered += " (" + std::to_string(number) + ")";
    numbered += path.substr(dot);
    return numbered;
}

constexpr int maxVisibleNames = 100;

// Carries out a plan. A group's outcome decides whether a later target may enter the
// name that its file bears: only once that file's content sits at its own target.
class Executor
{
public:
    Executor(FileSystem &fs, bool deleteSource, const std::vector<std::string> &sources,
             const std::vector<std::string> &targets, const RunPlan &plan,
             const ProgressCallback &onProgress)
        : m_fs(fs), m_move(deleteSource), m_sources(sources), m_targets(targets), m_plan(plan),
          m_onProgress(onProgress), m_results(sources.size()), m_groups(plan.groupCount)
    {}

    std::vector<FileResult> run()
    {
        for (const auto &step : m_plan.steps) {
            switch (step.kind) {
            case RunStepKind::Transfer:
                transfer(step.index, step.guard);
                break;
            case RunStepKind::LeaveInPlace:
                leaveInPlace(step.index);
                break;
            case RunStepKind::Ring:
                turnRing(m_plan.rings[step.index]);
                break;
            }
        }
        return std::move(m_results);
    }

private:
    enum class Hold { Secured, Vacant, Blocked };

    struct GroupState
    {
        int succeeded = 0;
        int kept = 0;      // failed or left in place: the file still bears its name
        int skipped = 0;   // found missing: its name is entered only where nothing bears it
        bool gone = false; // move mode: the file has left its name, or was not there
    };

    // A name is replaced only once its file has gone (move mode: one listing moved it away)
    // or every listing has copied it.
    Hold holdOf(int group) const
    {
        const auto &state = m_groups[group];
        if (m_move)
            return !state.gone && state.kept + state.succeeded > 0 ? Hold::Blocked : Hold::Vacant;
        if (state.kept > 0)
            return Hold::Blocked;
        return state.skipped == 0 && state.succeeded > 0 ? Hold::Secured : Hold::Vacant;
    }

    void finish(std::size_t i, FileOutcome outcome, int error = 0)
    {
        m_results[i] = {outcome, error};
        auto &state = m_groups[m_plan.groupOf[i]];
        if (outcome == FileOutcome::Moved || outcome == FileOutcome::Copied)
            ++state.succeeded;
        else if (outcome == FileOutcome::Failed || outcome == FileOutcome::LeftInPlace)
            ++state.kept;
        else
            ++state.skipped;
        // A file found missing stays missing for its later listings (move mode: they may run
        // after a ring), even once another file has taken its name.
        if (outcome == FileOutcome::Skipped)
            state.gone = m_move;
        if (m_onProgress)
            m_onProgress();
    }

    FileOutcome done() const { return m_move ? FileOutcome::Moved : FileOutcome::Copied; }

    // The position's file has reached its target.
    void arrived(std::size_t i)
    {
        m_groups[m_plan.groupOf[i]].gone = m_move;
        finish(i, done());
    }

    // No file of the position's own is at its source: none is there, or (move mode) another
    // listing moved it away, and whatever bears the name now is another file.
    bool fileGone(std::size_t i) const
    {
        return m_groups[m_plan.groupOf[i]].gone || !m_fs.exists(m_sources[i]);
    }

    int operate(const std::string &from, const std::string &to, Replace replace)
    {
        return m_move ? m_fs.move(from, to, replace) : m_fs.copy(from, to, replace);
    }

    void transfer(std::size_t i, int guard)
    {
        if (fileGone(i))
            return finish(i, FileOutcome::Skipped);
        auto replace = Replace::Allowed;
        if (guard != NoGuard) {
            const Hold hold = holdOf(guard);
            if (hold == Hold::Blocked)
                return finish(i, FileOutcome::Failed, EEXIST);
            if (m_move || hold == Hold::Vacant)
                replace = Replace::Never;
        }
        if (const int error = operate(m_sources[i], m_targets[i], replace))
            return finish(i, FileOutcome::Failed, error);
        arrived(i);
    }

    // The target names the source itself. A move that changes only the letter case of the
    // name renames it; the file system takes both names for the one file.
    void leaveInPlace(std::size_t i)
    {
        if (fileGone(i))
            return finish(i, FileOutcome::Skipped);
        if (!m_move || baseName(m_sources[i]) == baseName(m_targets[i]))
            return finish(i, FileOutcome::LeftInPlace);
        const int error = m_fs.move(m_sources[i], m_targets[i], Replace::Allowed);
        finish(i, error ? FileOutcome::Failed : FileOutcome::Moved, error);
    }

    // Each target of the ring names the next one's source. The first file is set aside,
    // the others follow from the free name backwards, and the first comes last. The ring
    // turns whole or not at all: copies of it are renames, since every name of a ring
    // takes its predecessor's content in either mode.
    void turnRing(const std::vector<std::size_t> &ring)
    {
        for (std::size_t k = 0; k < ring.size(); ++k) {
            if (fileGone(ring[k]))
                return runOpenedRing(ring, k);
        }
        // A file's other listings have run. In move mode a file still there stayed at them;
        // in copy mode each must have copied it.
        for (const auto i : ring) {
            const auto &state = m_groups[m_plan.groupOf[i]];
            if (!m_move && (state.kept > 0 || state.skipped > 0))
                return failRing(ring, EEXIST);
        }
        std::string aside;
        const int asideError = WithFreshTempPath(m_sources[ring[0]], aside, [&](const auto &t) {
            return m_fs.move(m_sources[ring[0]], t, Replace::Never);
        });
        if (asideError)
            return failRing(ring, asideError);
        std::vector<std::size_t> moved; // ring indexes, in the order they moved
        for (std::size_t k = ring.size() - 1; k > 0; --k) {
            if (const int error = m_fs.move(m_sources[ring[k]], m_targets[ring[k]], Replace::Never))
                return rollBack(ring, moved, aside, error);
            moved.push_back(k);
        }
        if (const int error = m_fs.move(aside, m_targets[ring[0]], Replace::Never))
            return rollBack(ring, moved, aside, error);
        for (const auto i : ring)
            arrived(i);
    }

    // A file of the ring has vanished: the rest is a chain that starts at the name it left.
    void runOpenedRing(const std::vector<std::size_t> &ring, std::size_t gone)
    {
        finish(ring[gone], FileOutcome::Skipped);
        const auto size = ring.size();
        for (std::size_t step = 1; step < size; ++step) {
            const auto k = (gone + size - step) % size;
            transfer(ring[k], m_plan.groupOf[ring[(k + 1) % size]]);
        }
    }

    // Puts the files of the ring back under their old names, the set-aside one last. Should
    // a way back fail too, the files that cannot return stay where they went.
    void rollBack(const std::vector<std::size_t> &ring, std::vector<std::size_t> &moved,
                  const std::string &aside, int error)
    {
        while (!moved.empty()) {
            const auto i = ring[moved.back()];
            if (m_fs.move(m_targets[i], m_sources[i], Replace::Never) != 0)
                break;
            moved.pop_back();
        }
        const auto firstStanding = moved.empty() ? ring.size() : moved.back();
        for (std::size_t k = 1; k < ring.size(); ++k) {
            if (k >= firstStanding)
                arrived(ring[k]);
            else
                finish(ring[k], FileOutcome::Failed, error);
        }
        bringBack(ring[0], aside, error);
    }

    // The set-aside content never stays under its hidden name: it goes back to its old name,
    // else on to its target, else to a free visible name beside its old one. No target of
    // the run can bear that name: a target has the number's digits just before its extension.
    void bringBack(std::size_t i, const std::string &aside, int error)
    {
        if (m_fs.move(aside, m_sources[i], Replace::Never) == 0)
            return finish(i, FileOutcome::Failed, error);
        if (m_fs.move(aside, m_targets[i], Replace::Never) == 0)
            return arrived(i);
        // A name that is taken, or that fails for another reason, is passed over: the next
        // one may take the file.
        for (int number = 1; number <= maxVisibleNames; ++number) {
            if (m_fs.move(aside, numberedName(m_sources[i], number), Replace::Never) == 0)
                break;
        }
        m_groups[m_plan.groupOf[i]].gone = m_move;
        finish(i, FileOutcome::Failed, error);
    }

    void failRing(const std::vector<std::size_t> &ring, int error)
    {
        for (const auto i : ring)
            finish(i, FileOutcome::Failed, error);
    }

    FileSystem &m_fs;
    const bool m_move;
    const std::vector<std::string> &m_sources;
    const std::vector<std::string> &m_targets;
    const RunPlan &m_plan;
    const ProgressCallback &m_onProgress;
    std::vector<FileResult> m_results;
    std::vector<GroupState> m_groups;
};

} // namespace

std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 const std::vector<std::string> &SourcePaths,
                                 const ProgressCallback &onProgress)
{
    PosixFileSystem fs;
    return RunBatch(Settings, SourcePaths, fs, onProgress);
}

std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 const std::vector<std::string> &SourcePaths, FileSystem &fs,
                                 const ProgressCallback &onProgress)
{
    const auto batch = PlanBatch(Settings, SourcePaths, fs);
    return Executor(fs, Settings.DeleteSource, SourcePaths, batch.targets, batch.plan, onProgress)
        .run();
}
