// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/recovery/RunRecovery.h"

#include "core/Path.h"
#include "engine/history/HistoryRecord.h"
#include "engine/history/RunHistory.h"
#include "engine/journal/RecordedVolumes.h"
#include "engine/journal/RunJournal.h"
#include "engine/journal/RunRecord.h"
#include "engine/journal/RunRecordCheck.h"
#include "engine/run/FolderLock.h"
#include "engine/run/HiddenFiles.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/run/RecordedRun.h"
#include "engine/run/RunSession.h"
#include "engine/undo/RunUndo.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

enum class JournalRead { Read, Live, Refused, Unread };

// The one rule for every kind of journal: one that is not whole, or not what its name says,
// is set aside for a person and never acted on. trusted decodes and checks the text whole.
JournalRead readJournal(const PosixCalls &calls, RunJournal &journal, const std::string &path,
                        const std::function<bool(const std::string &)> &trusted)
{
    std::string text;
    if (const int error = journal.adopt(path, text)) {
        // Held by a run that lives, or ended meanwhile.
        if (error == EWOULDBLOCK || error == ENOENT)
            return JournalRead::Live;
        if (JournalRefusable(error) && RefuseJournal(calls, path) == 0)
            return JournalRead::Refused;
        return JournalRead::Unread;
    }
    if (trusted(text))
        return JournalRead::Read;
    journal.keep();
    return RefuseJournal(calls, path) == 0 ? JournalRead::Refused : JournalRead::Unread;
}

// What a journal that was not read leaves to tell; nothing for a journal that lives.
std::optional<RecoveredRun> unread(JournalRead read, bool undo)
{
    RecoveredRun recovered;
    recovered.undo = undo;
    if (read == JournalRead::Live)
        return std::nullopt;
    recovered.end =
        read == JournalRead::Refused ? RecoveredRun::End::Refused : RecoveredRun::End::Waiting;
    return recovered;
}

bool trustedRun(const std::string &text, const std::string &path, PosixFileSystem &fs,
                RunRecord &record)
{
    const auto trash = fs.trash().places();
    return DecodeRunRecord(text, record) && RunRecordFault(record, trash).empty() &&
           baseName(path) == "run-" + record.runId + ".journal" &&
           std::all_of(record.unrelated.begin(), record.unrelated.end(), [&](const auto &u) {
               return u.error ||
                      TrashAtVolumeTop(u.entry, record.targets[u.position], fs.calls(), trash);
           });
}

bool trustedUndo(const std::string &text, const std::string &path, PosixFileSystem &fs,
                 RunHistoryRecord &record)
{
    return DecodeHistoryRecord(text, record) &&
           HistoryRecordFault(record, fs.trash().places()).empty() &&
           baseName(path) == "undo-" + record.runId + ".journal";
}

std::string folderOfFirst(const std::vector<std::string> &paths, const std::string &otherwise)
{
    return paths.empty() ? otherwise : std::string(folderPrefix(paths.front()));
}

// A run cut off, carried on from what its files are now.
std::optional<RecoveredRun> recoverRun(const std::string &path, PosixFileSystem &fs)
{
    const auto &calls = fs.calls();
    PosixRunSession session(fs);
    RunRecord record;
    const auto read = readJournal(calls, session.journal(), path, [&](const std::string &text) {
        return trustedRun(text, path, fs, record);
    });
    if (read != JournalRead::Read)
        return unread(read, false);
    if (std::string staged; session.journal().readStaged(staged) == 0)
        (void)DecodeStagedCopies(staged, record.sources.size(), record.staged);
    RecoveredRun recovered;
    recovered.copied = !record.deleteSource;
    recovered.files = record.sources.size();
    recovered.sourceFolder = folderOfFirst(record.sources, record.destFolder);
    recovered.destFolder = record.destFolder;
    // A volume that is away keeps its journal for a later start.
    if (!PlaceVolumes(record, calls)) {
        session.journal().keep();
        recovered.end = RecoveredRun::End::Waiting;
        return recovered;
    }
    bool complete = false;
    const auto results = ResumeRecordedRun(record, fs, complete);
    if (!complete)
        session.journal().keep();
    // The run may have been cut off while it kept its record for an undo; that goes before
    // the journal does.
    if (complete)
        RunHistory(calls, fs.places()).discardPartial(record.runId);
    const bool late = !session.finish(record, results).empty();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].outcome == FileOutcome::Failed)
            recovered.stayed.push_back(record.sources[i]);
    }
    recovered.end = complete && !late ? RecoveredRun::End::Finished : RecoveredRun::End::Waiting;
    recovered.undoError = session.undoError();
    return recovered;
}

// An undo cut off, done again from the record its journal holds.
std::optional<RecoveredRun> recoverUndo(const std::string &path, PosixFileSystem &fs)
{
    const auto &calls = fs.calls();
    RunJournal journal(calls, JournalKind::Undo);
    RunHistoryRecord record;
    const auto read = readJournal(calls, journal, path, [&](const std::string &text) {
        return trustedUndo(text, path, fs, record);
    });
    if (read != JournalRead::Read)
        return unread(read, true);
    RecoveredRun recovered;
    recovered.undo = true;
    recovered.copied = !record.deleteSource;
    recovered.files = record.files.size();
    recovered.sourceFolder = record.files.empty()
                                 ? record.destFolder
                                 : std::string(folderPrefix(record.files.front().source));
    recovered.destFolder = record.destFolder;
    bool done = false;
    auto report = FinishRecordedUndo(std::move(record), fs, journal, {}, true, done);
    recovered.stayed = std::move(report.stayed);
    recovered.end = done ? RecoveredRun::End::Finished : RecoveredRun::End::Waiting;
    return recovered;
}

// The id a journal's name carries, checked; empty where the name carries none.
std::string idOfJournal(const std::string &path)
{
    const auto name = baseName(path);
    const auto dash = name.find('-');
    const auto dot = name.find('.', dash);
    if (dash == std::string_view::npos || dot == std::string_view::npos)
        return {};
    const auto id = name.substr(dash + 1, dot - dash - 1);
    return IsRunId(id) ? std::string(id) : std::string();
}

// The id the hidden names of a journal's run carry: an undo's are its own.
std::string hiddenIdOfJournal(JournalKind kind, const std::string &path)
{
    const auto id = idOfJournal(path);
    return kind == JournalKind::Undo && !id.empty() ? UndoHiddenId(id) : id;
}

// A journal never given its name belongs to a run or an undo that died before its first file
// operation.
void settlePartials(const PosixCalls &calls, JournalKind kind, const JournalFiles &files)
{
    for (const auto &partial : files.partial) {
        RunJournal journal(calls, kind);
        std::string text;
        const int error = journal.adopt(partial, text);
        if (error == 0)
            (void)journal.remove();
        else if (JournalRefusable(error))
            (void)RefuseJournal(calls, partial);
    }
    for (const auto &stray : files.staged)
        (void)RemoveJournalFile(calls, stray);
}

} // namespace

int RecoverCutOffRuns(const PosixCalls &calls, std::vector<RecoveredRun> *recovered,
                      const EnginePlaces &places)
{
    const auto &folder = places.stateFolder;
    if (folder.empty())
        return 0;
    int finished = 0;
    std::vector<RecoveredRun> runs;
    for (const auto kind : {JournalKind::Run, JournalKind::Undo}) {
        const auto files = ListRunJournals(calls, folder, kind);
        settlePartials(calls, kind, files);
        for (const auto &path : files.complete) {
            PosixFileSystem fs(calls, places);
            auto run = kind == JournalKind::Run ? recoverRun(path, fs) : recoverUndo(path, fs);
            if (!run)
                continue;
            const auto hiddenId = hiddenIdOfJournal(kind, path);
            if (run->end == RecoveredRun::End::Refused && !hiddenId.empty())
                run->rescued = BringHiddenFilesToLight(calls, fs, folder, hiddenId);
            finished += run->end == RecoveredRun::End::Finished ? 1 : 0;
            runs.push_back(std::move(*run));
        }
    }
    RemoveStaleFolderLocks(calls, folder);
    if (recovered)
        *recovered = std::move(runs);
    return finished;
}
