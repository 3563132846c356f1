// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/BatchRun.h"

#include "core/Path.h"
#include "engine/plan/BatchPlan.h"
#include "engine/run/FileSystem.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/plan/RunPlan.h"
#include "engine/journal/RunRecord.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/plan/TempName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Carries out a plan. A group's outcome decides whether a later target may enter the
// name that its file bears: only once that file's content sits at its own target.
class Executor
{
public:
    Executor(FileSystem &fs, const RunRecord &record, const ProgressCallback &onProgress)
        : m_fs(fs), m_record(record), m_move(record.deleteSource), m_sources(record.sources),
          m_targets(record.targets), m_plan(record.plan), m_onProgress(onProgress),
          m_results(record.sources.size()), m_groups(record.plan.groupCount)
    {
        for (std::size_t u = 0; u < record.unrelated.size(); ++u)
            m_unrelatedOf.emplace(record.unrelated[u].position, u);
    }

    std::vector<FileResult> run()
    {
        stageCopies();
        for (const auto &step : m_plan.steps) {
            switch (step.kind) {
            case RunStepKind::Transfer:
                transfer(step.index, step.guard);
                break;
            case RunStepKind::LeaveInPlace:
                leaveInPlace(step.index);
                break;
            case RunStepKind::Ring:
                turnRing(step.index);
                break;
            }
        }
        failLate(m_fs.finishRun());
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
            m_onProgress(i);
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

    // The names and the Trash entry that the record decided for position i.
    Staging staging(std::size_t i) const
    {
        Staging s{RunTempPath(m_record, i)};
        if (const auto it = m_unrelatedOf.find(i); it != m_unrelatedOf.end()) {
            const auto &unrelated = m_record.unrelated[it->second];
            if (unrelated.error)
                s.trashError = unrelated.error;
            else
                s.trash = &unrelated.entry;
        }
        return s;
    }

    // Every copy's data is written before the first rename and flushed in one go.
    void stageCopies()
    {
        for (const auto &step : m_plan.steps) {
            if (step.kind != RunStepKind::Transfer)
                continue;
            const auto i = step.index;
            m_fs.stage(m_sources[i], m_targets[i], staging(i), m_record.sourceIds[i], m_move);
        }
        m_fs.flushStaged();
    }

    // Sources of moves across volumes that could not be removed at the end: their copies
    // went again, so they stay where they were.
    void failLate(const std::vector<LateFailure> &failures)
    {
        if (failures.empty())
            return;
        std::unordered_map<std::string_view, int> errors;
        for (const auto &f : failures)
            errors.emplace(f.source, f.error);
        for (std::size_t i = 0; i < m_results.size(); ++i) {
            const auto it = errors.find(m_sources[i]);
            if (it != errors.end() && m_results[i].outcome == FileOutcome::Moved)
                m_results[i] = {FileOutcome::Failed, it->second};
        }
    }

    int operate(std::size_t i, Replace replace)
    {
        const auto s = staging(i);
        return m_move ? m_fs.move(m_sources[i], m_targets[i], replace, s)
                      : m_fs.copy(m_sources[i], m_targets[i], replace, s);
    }

    // A source found before the run is looked for again only when its operation fails: a
    // file that vanished since is skipped, as one found missing beforehand.
    void transfer(std::size_t i, int guard)
    {
        const bool found = m_record.sourceIds[i].exists();
        if (m_groups[m_plan.groupOf[i]].gone || (!found && !m_fs.exists(m_sources[i])))
            return finish(i, FileOutcome::Skipped);
        auto replace = Replace::ToTrash;
        if (guard != NoGuard) {
            replace = Replace::Allowed;
            const Hold hold = holdOf(guard);
            if (hold == Hold::Blocked)
                return finishFailed(i, EEXIST, found);
            if (m_move || hold == Hold::Vacant)
                replace = Replace::Never;
        }
        const int error = operate(i, replace);
        if (error)
            return finishFailed(i, error, found);
        arrived(i);
    }

    void finishFailed(std::size_t i, int error, bool lookAgain)
    {
        if (lookAgain && !m_fs.exists(m_sources[i]))
            return finish(i, FileOutcome::Skipped);
        finish(i, FileOutcome::Failed, error);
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
    void turnRing(std::size_t ringNumber)
    {
        const auto &ring = m_plan.rings[ringNumber];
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
        const std::string aside = RunAsidePath(m_record, ringNumber);
        if (const int asideError = m_fs.move(m_sources[ring[0]], aside, Replace::Never))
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
        (void)MoveToVisibleName(m_fs, aside, m_sources[i]);
        m_groups[m_plan.groupOf[i]].gone = m_move;
        finish(i, FileOutcome::Failed, error);
    }

    void failRing(const std::vector<std::size_t> &ring, int error)
    {
        for (const auto i : ring)
            finish(i, FileOutcome::Failed, error);
    }

    FileSystem &m_fs;
    const RunRecord &m_record;
    const bool m_move;
    const std::vector<std::string> &m_sources;
    const std::vector<std::string> &m_targets;
    const RunPlan &m_plan;
    const ProgressCallback &m_onProgress;
    std::vector<FileResult> m_results;
    std::vector<GroupState> m_groups;
    std::unordered_map<std::size_t, std::size_t> m_unrelatedOf;
};

// The folders a run works in: each source's and the destination.
std::vector<std::string> runFolders(const TBatchSettings &Settings,
                                    const std::vector<std::string> &SourcePaths)
{
    std::vector<std::string> folders{Settings.DestFolder};
    for (const auto &source : SourcePaths) {
        const auto folder = folderOf(source);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    }
    return folders;
}

} // namespace

RunNotRecorded::RunNotRecorded(int errorCode)
    : std::runtime_error("Не удалось записать журнал переименования: " +
                         std::string(std::strerror(errorCode))),
      m_errorCode(errorCode)
{}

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
    if (SourcePaths.empty())
        return {};
    // Another run on these folders ends before this one plans: what it did is then seen.
    if (const int error = fs.lockFolders(runFolders(Settings, SourcePaths)))
        throw RunNotRecorded(error);
    auto record = RecordBatch(Settings, SourcePaths, fs);
    if (const int error = fs.beginRun(record))
        throw RunNotRecorded(error);
    return Executor(fs, record, onProgress).run();
}
