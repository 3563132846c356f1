// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/PlanInterpreter.h"

#include "core/Path.h"
#include "engine/journal/RunRecord.h"

#include <cerrno>

PlanInterpreter::PlanInterpreter(FileSystem &fs, const RunRecord &record, FileWhereabouts &where,
                                 const ProgressCallback &onProgress)
    : m_fs(fs), m_record(record), m_where(where), m_move(record.deleteSource),
      m_onProgress(onProgress), m_results(record.sources.size()), m_groups(record.plan.groupCount)
{}

std::vector<FileResult> PlanInterpreter::run()
{
    for (const auto &step : m_record.plan.steps) {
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
    return std::move(m_results);
}

// A name is replaced only once its file has gone (move mode: one listing moved it away)
// or every listing has copied it.
PlanInterpreter::Hold PlanInterpreter::holdOf(int group) const
{
    const auto &state = m_groups[group];
    if (m_move)
        return !state.gone && state.kept + state.succeeded > 0 ? Hold::Blocked : Hold::Vacant;
    if (state.kept > 0)
        return Hold::Blocked;
    return state.skipped == 0 && state.succeeded > 0 ? Hold::Secured : Hold::Vacant;
}

void PlanInterpreter::finish(std::size_t i, FileOutcome outcome, int error)
{
    m_results[i] = {outcome, error};
    auto &state = m_groups[m_record.plan.groupOf[i]];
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

// The position's file has reached its target.
void PlanInterpreter::arrived(std::size_t i)
{
    m_groups[m_record.plan.groupOf[i]].gone = m_move;
    finish(i, m_move ? FileOutcome::Moved : FileOutcome::Copied);
}

// A file that vanished while its operation failed is skipped, as one found missing before.
void PlanInterpreter::finishFailed(std::size_t i, int error)
{
    if (m_record.sourceIds[i].exists() && !m_fs.exists(m_record.sources[i]))
        return finish(i, FileOutcome::Skipped);
    finish(i, FileOutcome::Failed, error);
}

bool PlanInterpreter::gone(std::size_t i) const
{
    return m_groups[m_record.plan.groupOf[i]].gone;
}

void PlanInterpreter::transfer(std::size_t i, int guard)
{
    if (gone(i))
        return finish(i, FileOutcome::Skipped);
    if (m_where.atTarget(i, guard)) {
        m_where.completeEarlier(i);
        return arrived(i);
    }
    const auto staging = m_where.prepare(i);
    if (!m_where.atSource(i))
        return finish(i, FileOutcome::Skipped);
    auto replace = Replace::ToTrash;
    if (guard != NoGuard) {
        replace = Replace::Allowed;
        const Hold hold = holdOf(guard);
        if (hold == Hold::Blocked)
            return finishFailed(i, EEXIST);
        if (m_move || hold == Hold::Vacant)
            replace = Replace::Never;
    }
    const auto &source = m_record.sources[i];
    const auto &target = m_record.targets[i];
    const int error = m_move ? m_fs.move(source, target, replace, staging)
                             : m_fs.copy(source, target, replace, staging);
    if (error)
        return finishFailed(i, error);
    arrived(i);
}

// The target names the source itself. A move that changes only the letter case of the
// name renames it; the file system takes both names for the one file.
void PlanInterpreter::leaveInPlace(std::size_t i)
{
    const auto &source = m_record.sources[i];
    const auto &target = m_record.targets[i];
    if (gone(i) || m_where.vanished(i))
        return finish(i, FileOutcome::Skipped);
    if (!m_move || baseName(source) == baseName(target) || !m_where.targetNamesSource(i))
        return finish(i, FileOutcome::LeftInPlace);
    const int error = m_fs.move(source, target, Replace::Allowed);
    finish(i, error ? FileOutcome::Failed : FileOutcome::Moved, error);
}

// Each target of the ring names the next one's source. The first file is set aside, the
// others follow from the free name backwards, and the first comes last. Copies of a ring
// are renames, since every name of a ring takes its predecessor's content in either mode.
void PlanInterpreter::turnRing(std::size_t ringNumber)
{
    const auto &ring = m_record.plan.rings[ringNumber];
    const auto first = ring[0];
    const std::string aside = RunAsidePath(m_record, ringNumber);
    const auto held = m_where.aside(ringNumber);
    for (std::size_t k = 0; k < ring.size(); ++k) {
        if (gone(ring[k]) || m_where.vanished(ring[k])) {
            if (held != FileWhereabouts::Aside::Empty)
                rescueAside(first, aside);
            return runOpenedRing(ring, k);
        }
    }
    // A file's other listings have run. In move mode a file still there stayed at them;
    // in copy mode each must have copied it.
    for (const auto i : ring) {
        const auto &state = m_groups[m_record.plan.groupOf[i]];
        if (!m_move && (state.kept > 0 || state.skipped > 0))
            return settleRing(ring, std::vector<char>(ring.size(), 0), EEXIST);
    }
    std::vector<char> reached(ring.size(), 0);
    if (held != FileWhereabouts::Aside::FirstFile) {
        if (held == FileWhereabouts::Aside::Stranger)
            rescueAside(first, aside);
        for (std::size_t k = 0; k < ring.size(); ++k)
            reached[k] = m_where.atTarget(ring[k], NoGuard);
        // Turned whole by an earlier try, or changed since: nothing is moved.
        if (reached[0])
            return settleRing(ring, reached, 0);
        if (!m_where.ringAtSources(ring))
            return settleRing(ring, reached, ENOENT);
        if (const int error = m_fs.move(m_record.sources[first], aside, Replace::Never))
            return settleRing(ring, reached, error);
    }
    std::vector<std::size_t> moved; // ring indexes moved by this try, in order
    const bool resumed = held == FileWhereabouts::Aside::FirstFile;
    if (const int error = walkRing(ring, aside, resumed, reached, moved))
        return rollBack(ring, moved, reached, aside, error);
    reached[0] = 1;
    settleRing(ring, reached, 0);
}

// Moves the files after the first from the free name backwards, and the set-aside one last.
// A ring an earlier try left turning has files at their targets already, and maybe files
// changed since, which stay.
int PlanInterpreter::walkRing(const std::vector<std::size_t> &ring, const std::string &aside,
                              bool resumed, std::vector<char> &reached,
                              std::vector<std::size_t> &moved)
{
    for (std::size_t k = ring.size() - 1; k > 0; --k) {
        const auto i = ring[k];
        if (resumed && m_where.atTarget(i, NoGuard))
            reached[k] = 1;
        if (reached[k] || (resumed && !m_where.atSource(i)))
            continue;
        if (const int error = m_fs.move(m_record.sources[i], m_record.targets[i], Replace::Never))
            return error;
        reached[k] = 1;
        moved.push_back(k);
    }
    return m_fs.move(aside, m_record.targets[ring[0]], Replace::Never);
}

// A file of the ring has vanished: the rest is a chain that starts at the name it left.
void PlanInterpreter::runOpenedRing(const std::vector<std::size_t> &ring, std::size_t goneAt)
{
    finish(ring[goneAt], FileOutcome::Skipped);
    const auto size = ring.size();
    for (std::size_t step = 1; step < size; ++step) {
        const auto k = (goneAt + size - step) % size;
        transfer(ring[k], m_record.plan.groupOf[ring[(k + 1) % size]]);
    }
}

// Puts the files this try moved back under their old names, and the set-aside one last.
// Should a way back fail too, the files that cannot return stay where they went.
void PlanInterpreter::rollBack(const std::vector<std::size_t> &ring,
                               std::vector<std::size_t> &moved, std::vector<char> &reached,
                               const std::string &aside, int error)
{
    while (!moved.empty()) {
        const auto i = ring[moved.back()];
        if (m_fs.move(m_record.targets[i], m_record.sources[i], Replace::Never) != 0)
            break;
        reached[moved.back()] = 0;
        moved.pop_back();
    }
    reached[0] = bringBack(ring[0], aside);
    settleRing(ring, reached, error);
}

void PlanInterpreter::settleRing(const std::vector<std::size_t> &ring,
                                 const std::vector<char> &reached, int error)
{
    for (std::size_t k = 0; k < ring.size(); ++k) {
        if (reached[k])
            arrived(ring[k]);
        else
            finish(ring[k], error ? FileOutcome::Failed : FileOutcome::Skipped, error);
    }
}

// The set-aside content never stays under its hidden name: it goes back to its old name,
// else on to its target, else to a free visible name beside its old one. No target of the
// run can bear that name: a target has the number's digits just before its extension. True
// when it reached its target.
bool PlanInterpreter::bringBack(std::size_t i, const std::string &aside)
{
    if (m_fs.move(aside, m_record.sources[i], Replace::Never) == 0)
        return false;
    if (m_fs.move(aside, m_record.targets[i], Replace::Never) == 0)
        return true;
    (void)MoveToVisibleName(m_fs, aside, m_record.sources[i]);
    // It has left its name, which a later listing of it must not take for it.
    m_groups[m_record.plan.groupOf[i]].gone = m_move;
    return false;
}

// Whatever bears the ring's hidden name without being its first file is the run's all the
// same (the name is the run's own): it never stays hidden, and takes no name that is taken.
void PlanInterpreter::rescueAside(std::size_t i, const std::string &aside)
{
    if (m_fs.move(aside, m_record.sources[i], Replace::Never) != 0)
        (void)MoveToVisibleName(m_fs, aside, m_record.sources[i]);
}

bool OutcomesFinal(const std::vector<FileResult> &results)
{
    for (const auto &result : results) {
        const int e = result.error;
        if (result.outcome == FileOutcome::Failed && e != EEXIST && e != ENOENT && e != EISDIR)
            return false;
    }
    return true;
}
