// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/RecordedRun.h"

#include "core/Path.h"
#include "engine/journal/RunRecord.h"
#include "engine/run/ContentCheck.h"
#include "engine/run/PlanInterpreter.h"
#include "engine/run/PosixFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unordered_map>

namespace {

// A recovery learns how far the run got from what the files are now: every look is one stat
// of a name the record gives.
class DiskWhereabouts : public FileWhereabouts
{
public:
    DiskWhereabouts(const RunRecord &record, PosixFileSystem &fs)
        : m_record(record), m_fs(fs), m_move(record.deleteSource),
          m_settled(record.sources.size(), Unsettled)
    {
        for (std::size_t u = 0; u < record.unrelated.size(); ++u)
            m_unrelatedOf.emplace(record.unrelated[u].position, u);
    }

    // False when a look failed or a folder is away: the journal stays for a later start.
    bool complete() const { return m_complete; }

    // Whether the target holds what the run put there: the moved file itself (or, across
    // volumes, its copy), or in copy mode a file that was not there before. A copy written
    // ahead is known by the identity recorded for it, and is not at the target while it
    // still bears its temporary name.
    bool atTarget(std::size_t i, int guard) override
    {
        if (!m_record.sourceIds[i].exists() || unrelatedAtTarget(i))
            return false;
        const auto &target = m_record.targets[i];
        const auto now = look(target);
        m_lastTarget = {i, now};
        if (const auto *copy = stagedCopy(i)) {
            const auto temp = RunTempPath(m_record, i);
            return same(now, copy->identity, target) && !same(look(temp), copy->identity, temp);
        }
        if (m_move)
            return same(now, m_record.sourceIds[i], target) &&
                   (now.device == m_record.sourceIds[i].device ||
                    !look(RunTempPath(m_record, i)).exists());
        if (!now.exists())
            return false;
        if (const auto *u = unrelated(i); u && same(now, u->identity, target))
            return false;
        return guard == NoGuard || !same(now, groupIdentity(guard), target);
    }

    // Only the recorded file, found at its recorded place, is acted on. A file found nowhere
    // has vanished, unless its whole folder is away.
    bool atSource(std::size_t i) override
    {
        const auto &recorded = m_record.sourceIds[i];
        if (!recorded.exists())
            return false;
        const auto &source = m_record.sources[i];
        if (same(look(source), recorded, source))
            return true;
        expectFolderOf(source, recorded);
        return false;
    }

    bool vanished(std::size_t i) override { return !m_record.sourceIds[i].exists(); }

    bool targetNamesSource(std::size_t i) override
    {
        const auto &target = m_record.targets[i];
        return same(look(target), m_record.sourceIds[i], target);
    }

    bool ringAtSources(const std::vector<std::size_t> &ring) override
    {
        return std::all_of(ring.begin(), ring.end(), [this](std::size_t i) { return atSource(i); });
    }

    Aside aside(std::size_t ring) override
    {
        const auto path = RunAsidePath(m_record, ring);
        const auto now = look(path);
        if (!now.exists())
            return Aside::Empty;
        const auto &firstId = m_record.sourceIds[m_record.plan.rings[ring][0]];
        return same(now, firstId, path) ? Aside::FirstFile : Aside::Stranger;
    }

    // A partial temporary goes; the unrelated file goes on to the Trash where it still bears
    // the target name, or to a visible name beside where no trash takes it, as the run does.
    Staging prepare(std::size_t i) override
    {
        Staging staging{RunTempName(m_record, i)};
        if (!m_record.sourceIds[i].exists())
            return staging;
        settleTemp(i, staging.temp());
        const auto *u = unrelated(i);
        if (u && !u->error && unrelatedAtTarget(i))
            staging.trash = &u->entry;
        else if (u && u->error && same(look(m_record.targets[i]), u->identity, m_record.targets[i]))
            staging.trashError = u->error;
        return staging;
    }

    // A move across volumes whose copy is in place ends by removing the source.
    void completeEarlier(std::size_t i) override
    {
        const auto &recorded = m_record.sourceIds[i];
        const auto &source = m_record.sources[i];
        const auto &target = m_record.targets[i];
        const auto atTarget = m_lastTarget.first == i ? m_lastTarget.second : look(target);
        if (m_move && atTarget.device != recorded.device && same(look(source), recorded, source) &&
            m_fs.syncFolder(folderOf(target)) == 0)
            note(m_fs.remove(source));
    }

private:
    enum Settled : char { Unsettled, Away, AtTarget };

    const StagedCopy *stagedCopy(std::size_t i) const
    {
        const auto it = std::lower_bound(
            m_record.staged.begin(), m_record.staged.end(), i,
            [](const StagedCopy &copy, std::size_t position) { return copy.position < position; });
        return it != m_record.staged.end() && it->position == i ? &*it : nullptr;
    }

    // Whatever bears the position's temporary goes only where it is the run's own copy (as
    // recorded, or the start of the source's bytes): anything else is brought to a visible name.
    void settleTemp(std::size_t i, const std::string &temp)
    {
        const auto held = look(temp);
        if (!held.exists())
            return;
        const auto *copy = stagedCopy(i);
        const auto &source = m_record.sources[i];
        if ((copy && same(held, copy->identity, temp)) ||
            (same(look(source), m_record.sourceIds[i], source) &&
             HoldsStartOf(m_fs.calls(), temp, source)))
            note(m_fs.remove(temp));
        else
            note(MoveToVisibleName(m_fs, temp, m_record.targets[i]));
    }

    FileIdentity look(const std::string &path)
    {
        FileIdentity id;
        const int error = m_fs.identify(path, id);
        if (error && error != ENOENT)
            m_complete = false;
        return id;
    }

    bool same(const FileIdentity &now, const FileIdentity &recorded, const std::string &path)
    {
        if (!now.exists() || !recorded.exists())
            return false;
        return SameFile(now, recorded, now.device != recorded.device || keepsInodes(path));
    }

    bool keepsInodes(const std::string &path)
    {
        const std::string folder(folderOf(path));
        if (const auto it = m_keepsInodes.find(folder); it != m_keepsInodes.end())
            return it->second;
        return m_keepsInodes.emplace(folder, m_fs.keepsInodes(path)).first->second;
    }

    const UnrelatedFile *unrelated(std::size_t i) const
    {
        const auto it = m_unrelatedOf.find(i);
        return it == m_unrelatedOf.end() ? nullptr : &m_record.unrelated[it->second];
    }

    // An operation that fails on a file still under a visible name leaves it there; any
    // other failure leaves the journal for the next start.
    void note(int error)
    {
        if (error && error != EEXIST && error != ENOENT && error != EISDIR)
            m_complete = false;
    }

    void expectFolderOf(const std::string &path, const FileIdentity &recorded)
    {
        FileIdentity folder;
        const int error = m_fs.identify(std::string(folderOf(path)), folder);
        if (error || folder.device != recorded.device)
            m_complete = false;
    }

    // Settled once per position, before its target is looked at.
    bool unrelatedAtTarget(std::size_t i)
    {
        if (m_settled[i] == Unsettled) {
            const auto *u = unrelated(i);
            m_settled[i] = u && !u->error && settleUnrelated(*u, i) ? AtTarget : Away;
        }
        return m_settled[i] == AtTarget;
    }

    // Where the unrelated file went: the Trash, the name it traded with, or nowhere yet.
    // True when it still bears the target name.
    bool settleUnrelated(const UnrelatedFile &u, std::size_t i)
    {
        auto &trash = m_fs.trash();
        const auto &target = m_record.targets[i];
        if (trash.holds(u.entry) == 0) {
            note(trash.repair(u.entry, target));
            return false;
        }
        // Only volumes that keep inode numbers exchange names (the run never tries elsewhere).
        for (const auto &traded : {m_record.sources[i], RunTempPath(m_record, i)}) {
            if (!keepsInodes(target))
                break;
            if (same(look(traded), u.identity, traded)) {
                note(trash.commit(u.entry, traded));
                note(trash.repair(u.entry, target));
                return false;
            }
        }
        note(trash.release(u.entry));
        return same(look(target), u.identity, target);
    }

    const FileIdentity &groupIdentity(int group)
    {
        if (m_groupFirst.empty()) {
            m_groupFirst.assign(m_record.plan.groupCount, 0);
            for (std::size_t i = m_record.plan.groupOf.size(); i-- > 0;)
                m_groupFirst[m_record.plan.groupOf[i]] = i;
        }
        return m_record.sourceIds[m_groupFirst[group]];
    }

    const RunRecord &m_record;
    PosixFileSystem &m_fs;
    const bool m_move;
    bool m_complete = true;
    std::vector<Settled> m_settled;
    std::unordered_map<std::size_t, std::size_t> m_unrelatedOf;
    std::vector<std::size_t> m_groupFirst;
    std::unordered_map<std::string, bool> m_keepsInodes;
    // The last target looked at, which the end of its position looks at again.
    std::pair<std::size_t, FileIdentity> m_lastTarget{SIZE_MAX, {}};
};

} // namespace

std::vector<FileResult> ResumeRecordedRun(const RunRecord &record, PosixFileSystem &fs,
                                          bool &complete, const ProgressCallback &onProgress)
{
    DiskWhereabouts where(record, fs);
    auto results = PlanInterpreter(fs, record, where, onProgress).run();
    complete = where.complete() && OutcomesFinal(results);
    return results;
}
