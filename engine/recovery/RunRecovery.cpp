// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/recovery/RunRecovery.h"

#include "core/Path.h"
#include "engine/run/FolderLock.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/journal/RunJournal.h"
#include "engine/journal/RunRecord.h"
#include "engine/journal/RunRecordCheck.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Works out from what the files are now how far the run got, and carries on from there,
// step by step in the run's own order. Every look is one stat of a name the record gives.
class Recovery
{
public:
    Recovery(const RunRecord &record, PosixFileSystem &fs)
        : m_record(record), m_fs(fs), m_move(record.deleteSource), m_done(record.sources.size(), 0)
    {
        for (std::size_t u = 0; u < record.unrelated.size(); ++u)
            m_unrelatedOf.emplace(record.unrelated[u].position, u);
    }

    bool run()
    {
        for (const auto &step : m_record.plan.steps) {
            switch (step.kind) {
            case RunStepKind::Transfer:
                transfer(step.index, step.guard);
                break;
            case RunStepKind::Ring:
                ring(step.index);
                break;
            case RunStepKind::LeaveInPlace:
                break;
            }
        }
        return m_complete;
    }

private:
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

    void transfer(std::size_t i, int guard)
    {
        const auto &recorded = m_record.sourceIds[i];
        if (!recorded.exists())
            return;
        const auto &source = m_record.sources[i];
        const auto &target = m_record.targets[i];
        const auto *u = unrelated(i);
        const bool unrelatedAtTarget = u && !u->error && settleUnrelated(*u, i);
        const auto atTarget = look(target);
        if (!unrelatedAtTarget && reachedTarget(i, atTarget, guard)) {
            m_done[i] = 1;
            // A move across volumes whose copy is in place ends by removing the source.
            if (m_move && atTarget.device != recorded.device &&
                same(look(source), recorded, source) && m_fs.syncFolder(folderOf(target)) == 0)
                note(m_fs.remove(source));
            return;
        }
        const auto temp = RunTempPath(m_record, i);
        note(m_fs.remove(temp));
        if (!same(look(source), recorded, source)) {
            expectFolderOf(source, recorded);
            return;
        }
        Staging staging{temp};
        auto replace = Replace::Never;
        if (guard == NoGuard && unrelatedAtTarget) {
            replace = Replace::ToTrash;
            staging.trash = &u->entry;
        } else if (guard == NoGuard && u && u->error && same(atTarget, u->identity, target)) {
            // No trash takes it: it goes to a visible name beside, as the run does.
            replace = Replace::ToTrash;
            staging.trashError = u->error;
        } else if (guard != NoGuard && !m_move && atTarget.exists() && groupDone(guard)) {
            replace = Replace::Allowed;
        }
        const int error = m_move ? m_fs.move(source, target, replace, staging)
                                 : m_fs.copy(source, target, replace, staging);
        note(error);
        m_done[i] = error == 0;
    }

    // A file found nowhere has vanished, unless its whole folder is away: a volume that is not
    // mounted now (its mount point shows another device) keeps the journal for a later start.
    void expectFolderOf(const std::string &path, const FileIdentity &recorded)
    {
        FileIdentity folder;
        const int error = m_fs.identify(std::string(folderOf(path)), folder);
        if (error || folder.device != recorded.device)
            m_complete = false;
    }

    // Whether the target holds what the run put there: the moved file itself (or, across
    // volumes, its copy), or in copy mode a file that was not there before.
    bool reachedTarget(std::size_t i, const FileIdentity &atTarget, int guard)
    {
        const auto &target = m_record.targets[i];
        if (m_move)
            return same(atTarget, m_record.sourceIds[i], target);
        if (!atTarget.exists())
            return false;
        if (const auto *u = unrelated(i); u && same(atTarget, u->identity, target))
            return false;
        if (guard != NoGuard && same(atTarget, groupIdentity(guard), target))
            return false;
        return true;
    }

    // Where the unrelated file went: the Trash, the name it traded with, or nowhere yet.
    // True when it still bears the target name.
    bool settleUnrelated(const UnrelatedFile &u, std::size_t i)
    {
        auto &trash = m_fs.trash();
        const auto &target = m_record.targets[i];
        struct stat st;
        if (m_fs.calls().lstat(u.entry.filePath.c_str(), &st) == 0) {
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
        buildGroups();
        return m_record.sourceIds[m_groupMembers[group].front()];
    }

    // In copy mode a name is overwritten only once every listing of its file is copied.
    bool groupDone(int group)
    {
        buildGroups();
        for (const auto i : m_groupMembers[group]) {
            if (m_record.sourceIds[i].exists() && !m_done[i])
                return false;
        }
        return true;
    }

    void buildGroups()
    {
        if (!m_groupMembers.empty())
            return;
        m_groupMembers.resize(m_record.plan.groupCount);
        for (std::size_t i = 0; i < m_record.plan.groupOf.size(); ++i)
            m_groupMembers[m_record.plan.groupOf[i]].push_back(i);
    }

    void ring(std::size_t number)
    {
        const auto &members = m_record.plan.rings[number];
        const auto size = members.size();
        const auto first = members[0];
        const auto aside = RunAsidePath(m_record, number);
        for (std::size_t k = 0; k < size; ++k) {
            if (!m_record.sourceIds[members[k]].exists()) {
                rescue(aside, m_record.sources[first]);
                return openedRing(members, k);
            }
        }
        const auto &firstId = m_record.sourceIds[first];
        if (!same(look(aside), firstId, aside)) {
            if (same(look(m_record.targets[first]), firstId, m_record.targets[first])) {
                rescue(aside, m_record.sources[first]);
                markRing(members);
                return;
            }
            for (const auto i : members) {
                if (!same(look(m_record.sources[i]), m_record.sourceIds[i], m_record.sources[i]))
                    return rescue(aside, m_record.sources[first]);
            }
            // Nothing of the ring has moved yet: it turns now.
            if (const int error = m_fs.move(m_record.sources[first], aside, Replace::Never))
                return note(error);
        }
        for (std::size_t k = size - 1; k > 0; --k) {
            const auto i = members[k];
            const auto &source = m_record.sources[i];
            const auto &target = m_record.targets[i];
            if (same(look(target), m_record.sourceIds[i], target) ||
                !same(look(source), m_record.sourceIds[i], source))
                continue;
            note(m_fs.move(source, target, Replace::Never));
        }
        bringBack(aside, m_record.targets[first], m_record.sources[first]);
        markRing(members);
    }

    void markRing(const std::vector<std::size_t> &members)
    {
        for (const auto i : members)
            m_done[i] = same(look(m_record.targets[i]), m_record.sourceIds[i], m_record.targets[i]);
    }

    // A ring with a vanished file ran as a chain from the name that file left.
    void openedRing(const std::vector<std::size_t> &members, std::size_t gone)
    {
        const auto size = members.size();
        for (std::size_t step = 1; step < size; ++step) {
            const auto k = (gone + size - step) % size;
            transfer(members[k], m_record.plan.groupOf[members[(k + 1) % size]]);
        }
    }

    // A file under the ring's hidden name that is not the one recorded is the run's all the
    // same (the name is the run's own): it never stays hidden, and takes no name that is taken.
    void rescue(const std::string &aside, const std::string &old)
    {
        if (look(aside).exists())
            sendHome(aside, old);
    }

    // The set-aside file takes its target, else its old name, else a visible name beside.
    void bringBack(const std::string &aside, const std::string &target, const std::string &old)
    {
        const int error = m_fs.move(aside, target, Replace::Never);
        if (error == EEXIST)
            return sendHome(aside, old);
        note(error);
    }

    void sendHome(const std::string &aside, const std::string &old)
    {
        int error = m_fs.move(aside, old, Replace::Never);
        if (error == EEXIST)
            error = MoveToVisibleName(m_fs, aside, old);
        note(error);
    }

    const RunRecord &m_record;
    PosixFileSystem &m_fs;
    const bool m_move;
    bool m_complete = true;
    std::vector<char> m_done;
    std::unordered_map<std::size_t, std::size_t> m_unrelatedOf;
    std::vector<std::vector<std::size_t>> m_groupMembers;
    std::unordered_map<std::string, bool> m_keepsInodes;
};

// Whether every folder of the run is on the volume it was on, each found by its path, its
// inode and the file system's id (or, where the volume gives none, its device number). A
// volume that came back under another device number has its files' identities moved over.
bool placeVolumes(RunRecord &record, const PosixCalls &calls)
{
    std::unordered_map<std::uint64_t, std::uint64_t> deviceNow;
    for (const auto &folder : record.folders) {
        const auto &was = folder.volume;
        if (!was.known())
            continue;
        const auto now = VolumeOf(calls, folder.path);
        if (!SameVolume(was, now))
            return false;
        deviceNow[was.device] = now.device;
    }
    const auto move = [&deviceNow](FileIdentity &id) {
        if (const auto it = deviceNow.find(id.device); id.exists() && it != deviceNow.end())
            id.device = it->second;
    };
    std::for_each(record.sourceIds.begin(), record.sourceIds.end(), move);
    for (auto &u : record.unrelated)
        move(u.identity);
    return true;
}

// A trash other than the home trash lies at the top of the volume that holds the file it
// takes: its top folder is on the target's device, and its parent on another (or it is "/").
bool trashesAtVolumeTops(const RunRecord &record, const PosixCalls &calls, const TrashPlaces &trash)
{
    for (const auto &u : record.unrelated) {
        const auto topdir = u.error ? std::string() : TrashTopdir(u.entry, trash).value_or("");
        if (topdir.empty())
            continue;
        const std::string top = topdir == "/" ? topdir : topdir.substr(0, topdir.size() - 1);
        const std::string target(folderOf(record.targets[u.position]));
        struct stat topSt, parentSt, targetSt;
        if (calls.stat(top.c_str(), &topSt) != 0 || calls.stat(target.c_str(), &targetSt) != 0 ||
            topSt.st_dev != targetSt.st_dev)
            return false;
        if (top != "/" && (calls.stat(std::string(folderOf(top)).c_str(), &parentSt) != 0 ||
                           parentSt.st_dev == topSt.st_dev))
            return false;
    }
    return true;
}

// A journal that is not whole, or not a run's, is set aside for a person and never acted on.
bool readJournal(PosixFileSystem &fs, const std::string &path, RunRecord &record)
{
    std::string text;
    if (const int error = fs.journal().adopt(path, text)) {
        if (JournalRefusable(error))
            (void)RefuseJournal(fs.calls(), path);
        return false;
    }
    const TrashPlaces trash{fs.trash().homeTrash(), unsigned(::geteuid())};
    if (DecodeRunRecord(text, record) && RunRecordFault(record, trash).empty() &&
        baseName(path) == "run-" + record.runId + ".journal" &&
        trashesAtVolumeTops(record, fs.calls(), trash))
        return true;
    (void)RefuseJournal(fs.calls(), path);
    fs.journal().keep();
    return false;
}

// A journal folder holds only a handful of journals; each is finished on its own.
bool recoverJournal(const std::string &path, const PosixCalls &calls)
{
    PosixFileSystem fs(calls);
    RunRecord record;
    if (!readJournal(fs, path, record))
        return false;
    // A volume that is away keeps its journal for a later start.
    if (!placeVolumes(record, calls)) {
        fs.journal().keep();
        return false;
    }
    fs.resumeRun();
    bool complete = RecoverRun(record, fs);
    if (!complete)
        fs.journal().keep();
    return fs.finishRun().empty() && complete;
}

} // namespace

bool RecoverRun(const RunRecord &record, PosixFileSystem &fs)
{
    return Recovery(record, fs).run();
}

int RecoverCutOffRuns(const PosixCalls &calls)
{
    const auto folder = RunJournalFolder();
    if (folder.empty())
        return 0;
    const auto files = ListRunJournals(calls, folder);
    // A journal never given its name belongs to a run that died before its first file
    // operation.
    for (const auto &partial : files.partial) {
        RunJournal journal(calls);
        std::string text;
        const int error = journal.adopt(partial, text);
        if (error == 0)
            (void)journal.remove();
        else if (JournalRefusable(error))
            (void)RefuseJournal(calls, partial);
    }
    int finished = 0;
    for (const auto &path : files.complete)
        finished += recoverJournal(path, calls) ? 1 : 0;
    RemoveStaleFolderLocks(calls, folder);
    return finished;
}
