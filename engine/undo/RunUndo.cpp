// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/undo/RunUndo.h"

#include "core/Path.h"
#include "engine/history/HistoryRecord.h"
#include "engine/history/RunHistory.h"
#include "engine/journal/RecordedVolumes.h"
#include "engine/journal/RunJournal.h"
#include "engine/journal/RunRecord.h"
#include "engine/plan/RunPlan.h"
#include "engine/run/FolderLock.h"
#include "engine/run/PlanInterpreter.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/run/RecordedRun.h"
#include "engine/undo/UndoIdentities.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

std::string UndoHiddenId(const std::string &runId)
{
    std::string id = runId;
    for (auto &digit : id) {
        const int value = digit <= '9' ? digit - '0' : digit - 'a' + 10;
        digit = "fedcba9876543210"[value];
    }
    return id;
}

namespace {

// The run's record turned round for the files given by their index in history.files: each
// goes from its target back to its source, planned as a run is, so that chains and rings of
// names go back in an order that never enters a name still taken.
RunRecord backRecord(const RunHistoryRecord &history, const std::vector<std::size_t> &files,
                     PosixFileSystem &fs)
{
    RunRecord record;
    record.runId = UndoHiddenId(history.runId);
    record.rule = history.rule;
    record.destFolder = history.destFolder;
    record.folders = history.folders;
    std::vector<std::string> sourceKeys, targetKeys;
    for (const auto k : files) {
        const auto &file = history.files[k];
        record.sources.push_back(file.target);
        record.targets.push_back(file.source);
        record.sourceIds.push_back(file.left);
        sourceKeys.push_back(fs.nameKey(file.target, PathRole::Source));
    }
    for (const auto &target : record.targets)
        targetKeys.push_back(fs.nameKey(target, PathRole::Target));
    record.plan = PlanRun(sourceKeys, targetKeys, true);
    return record;
}

// An undo begun now has just found each of its files where the run left it, and nothing of
// its own at the old names: a name taken since refuses the rename, and a file gone since
// fails it.
class JustFound : public FileWhereabouts
{
public:
    JustFound(PosixFileSystem &fs, const RunRecord &record) : m_fs(fs), m_record(record) {}

    bool atTarget(std::size_t, int) override { return false; }
    bool atSource(std::size_t) override { return true; }
    bool vanished(std::size_t i) override { return !m_fs.exists(m_record.sources[i]); }
    bool targetNamesSource(std::size_t) override { return true; }
    bool ringAtSources(const std::vector<std::size_t> &) override { return true; }
    Aside aside(std::size_t) override { return Aside::Empty; }
    Staging prepare(std::size_t i) override { return Staging{RunTempName(m_record, i)}; }

private:
    PosixFileSystem &m_fs;
    const RunRecord &m_record;
};

// Takes a run back from what its files are now, so that an undo cut off is finished by doing
// it again: a file is acted on only while it is the file the run left.
class Undo
{
public:
    // resumed: an undo that was cut off, done again.
    Undo(const RunHistoryRecord &history, PosixFileSystem &fs, bool resumed)
        : m_history(history), m_fs(fs), m_resumed(resumed)
    {}

    UndoReport run(const ProgressCallback &onProgress)
    {
        m_onProgress = onProgress;
        const auto back = filesGoingBack();
        std::vector<std::size_t> moving;
        for (std::size_t k = 0; k < m_history.files.size(); ++k) {
            if (back[k])
                moving.push_back(k);
            else
                trashCopy(k);
        }
        moveBack(moving);
        restoreReplaced();
        return {m_history.files.size(), m_stayed, m_nameTaken, m_notRestored};
    }

    bool complete() const { return m_complete; }

private:
    // A move's files all go back; of a copy's, only those whose source name another copy
    // took: the content of that source lives on in its own copy, which goes back to its name.
    // The other copies go to the Trash.
    std::vector<char> filesGoingBack()
    {
        std::vector<char> back(m_history.files.size(), 1);
        if (m_history.deleteSource)
            return back;
        std::unordered_set<std::string> targets;
        for (const auto &file : m_history.files)
            targets.insert(m_fs.nameKey(file.target, PathRole::Target));
        for (std::size_t k = 0; k < back.size(); ++k)
            back[k] = targets.count(m_fs.nameKey(m_history.files[k].source, PathRole::Source));
        return back;
    }

    bool isLeft(const HistoryFile &file)
    {
        FileIdentity now;
        const int error = m_fs.identify(file.target, now);
        if (error && error != ENOENT)
            m_complete = false;
        const bool sameDevice = now.device == file.left.device;
        return SameFile(now, file.left, !sameDevice || m_fs.keepsInodes(file.target));
    }

    void trashCopy(std::size_t k)
    {
        if (m_onProgress)
            m_onProgress(k);
        const auto &file = m_history.files[k];
        if (m_resumed)
            releaseOrphanInfos(file.target);
        if (!isLeft(file)) {
            m_stayed.push_back(file.target);
            return;
        }
        if (const int error = m_fs.trash().moveToTrash(file.target)) {
            m_complete = m_complete && (error == ENOENT || error == EEXIST);
            m_stayed.push_back(file.target);
        }
    }

    void moveBack(const std::vector<std::size_t> &moving)
    {
        if (moving.empty())
            return;
        const auto record = backRecord(m_history, moving, m_fs);
        bool complete = false;
        std::vector<FileResult> results;
        if (m_resumed) {
            results = ResumeRecordedRun(record, m_fs, complete, m_onProgress);
        } else {
            JustFound where(m_fs, record);
            results = PlanInterpreter(m_fs, record, where, m_onProgress).run();
            complete = OutcomesFinal(results);
        }
        m_complete = m_complete && complete;
        for (std::size_t j = 0; j < results.size(); ++j) {
            const auto outcome = results[j].outcome;
            if (outcome == FileOutcome::Moved) {
                m_placed.emplace(record.targets[j], record.sourceIds[j]);
                continue;
            }
            if (outcome == FileOutcome::LeftInPlace)
                continue;
            m_stayed.push_back(record.sources[j]);
            if (outcome == FileOutcome::Failed && results[j].error == EEXIST)
                m_nameTaken.push_back(record.sources[j]);
        }
    }

    // A cut between a copy's info file and its move into the Trash leaves an info file whose
    // file never came.
    void releaseOrphanInfos(const std::string &target)
    {
        (void)m_fs.trash().releaseUnfinished(target);
    }

    // An unrelated file the run sent to the Trash takes its name again once the run's file has
    // left it; a name taken since keeps it in the Trash, and the report says so.
    void restoreReplaced()
    {
        auto &trash = m_fs.trash();
        const auto files = TrashedFiles(m_history);
        for (std::size_t t = 0; t < files.size(); ++t) {
            if (!files[t])
                continue;
            const auto &entry = m_history.trashed[t].entry;
            const auto &target = files[t]->target;
            const int error = trash.restore(entry, target);
            // Gone from files/ (brought back before a cut, or by the user): no entry is left,
            // and its info file goes too.
            if (error == ENOENT) {
                (void)trash.release(entry);
                continue;
            }
            if (error) {
                m_notRestored.push_back({target, error});
                continue;
            }
            if (FileIdentity back; m_fs.identify(target, back) == 0)
                m_placed.emplace(target, back);
        }
    }

public:
    // The files this undo put under their names, with what they are there.
    const std::unordered_map<std::string, FileIdentity> &placed() const { return m_placed; }

    // The run's folders, the trashes written and the trashes left, flushed.
    bool flush()
    {
        int error = 0;
        for (const auto &folder : m_history.folders)
            error = error ? error : m_fs.syncFolder(folder.path);
        if (const int trashError = m_fs.trash().flush(); !error)
            error = trashError;
        return error == 0;
    }

private:
    const RunHistoryRecord &m_history;
    PosixFileSystem &m_fs;
    std::vector<std::string> m_stayed;
    std::vector<std::string> m_nameTaken;
    std::vector<RestoreFailure> m_notRestored;
    std::unordered_map<std::string, FileIdentity> m_placed;
    ProgressCallback m_onProgress;
    const bool m_resumed;
    bool m_complete = true;
};

// The run before knows the files it left by their inode alone, and this undo changed the
// status of those it put back under their names; it tells the run before that they are the
// files it left, by what they are now, so that its undo takes them back too.
void settleOlder(RunHistory &kept, const std::unordered_map<std::string, FileIdentity> &placed)
{
    RunHistoryRecord older;
    if (placed.empty() || kept.newest(older) != 0)
        return;
    bool settled = false;
    for (auto &file : older.files) {
        const auto it = placed.find(file.target);
        if (file.left.timesKnown() || it == placed.end() || !it->second.timesKnown() ||
            it->second.device != file.left.device || it->second.inode != file.left.inode)
            continue;
        file.left = it->second;
        settled = true;
    }
    if (settled)
        (void)kept.update(older);
}

std::vector<std::string> folderPaths(const RunHistoryRecord &history)
{
    std::vector<std::string> paths;
    for (const auto &folder : history.folders)
        paths.push_back(folder.path);
    return paths;
}

} // namespace

UndoReport FinishRecordedUndo(RunHistoryRecord history, PosixFileSystem &fs, RunJournal &journal,
                              const ProgressCallback &onProgress, bool resumed, bool &finished)
{
    finished = false;
    if (!RunInPlace(history, fs)) {
        journal.keep();
        return {.files = history.files.size()};
    }
    PlaceIdentities(history, fs);
    Undo undo(history, fs, resumed);
    auto report = undo.run(onProgress);
    const bool flushed = undo.flush();
    RunHistory kept(fs.calls(), fs.places());
    if (undo.complete() && flushed) {
        (void)kept.drop(history);
        settleOlder(kept, undo.placed());
        finished = journal.remove() == 0;
        if (finished)
            return report;
    }
    journal.keep();
    return report;
}

std::optional<UndoOffer> NewestUndo(const EnginePlaces &places)
{
    PosixFileSystem fs(PosixCalls::system(), places);
    RunHistory history(fs.calls(), fs.places());
    RunHistoryRecord record;
    if (history.empty() || history.newest(record) != 0)
        return std::nullopt;
    const auto sourceFolder = record.files.empty()
                                  ? record.destFolder
                                  : std::string(folderPrefix(record.files.front().source));
    return UndoOffer{!record.deleteSource, record.files.size(), sourceFolder,
                     record.destFolder,    record.endedNs,      record.trashed.size()};
}

UndoReport UndoNewestRun(const ProgressCallback &onProgress, const PosixCalls &calls,
                         const EnginePlaces &places)
{
    PosixFileSystem fs(calls, places);
    RunHistory history(fs.calls(), fs.places());
    RunHistoryRecord record;
    if (history.newest(record) != 0)
        return {};
    FolderLocks locks(fs.calls());
    if (const int error = locks.lock(fs.places().stateFolder, folderPaths(record)))
        throw RunNotRecorded(error);
    const auto files = record.files.size();
    auto changed = FirmIdentities(record, fs);
    // A volume of the run is away: every file stays, and the run is kept to take back later.
    if (!changed) {
        UndoReport away{.files = files};
        for (auto &file : record.files)
            away.stayed.push_back(std::move(file.target));
        return away;
    }
    UndoReport report{.files = files};
    if (!record.files.empty()) {
        RunJournal journal(fs.calls(), JournalKind::Undo);
        if (const int error =
                journal.create(fs.places().stateFolder, record.runId, EncodeHistoryRecord(record)))
            throw RunNotRecorded(error);
        bool finished = false;
        report = FinishRecordedUndo(std::move(record), fs, journal, onProgress, false, finished);
        report.files = files;
    } else {
        (void)history.drop(record);
    }
    const auto before = [](auto &into, auto &from) {
        into.insert(into.begin(), std::make_move_iterator(from.begin()),
                    std::make_move_iterator(from.end()));
    };
    before(report.stayed, changed->stayed);
    before(report.notRestored, changed->notRestored);
    return report;
}
