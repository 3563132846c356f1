// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/RunSession.h"

#include "core/Path.h"
#include "engine/journal/RunRecord.h"
#include "engine/run/KeepRunInHistory.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/system/DurableFiles.h"
#include "engine/system/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PosixRunSession::PosixRunSession(PosixFileSystem &fs, bool keepsHistory)
    : m_fs(fs), m_calls(fs.calls()), m_journal(fs.calls()), m_locks(fs.calls()),
      m_keepsHistory(keepsHistory)
{}

int PosixRunSession::lockFolders(const std::vector<std::string> &folders)
{
    return m_locks.lock(m_fs.places().stateFolder, folders);
}

int PosixRunSession::begin(RunRecord &record)
{
    for (auto &folder : record.folders)
        folder.volume = VolumeOf(m_calls, folder.path);
    return m_journal.create(m_fs.places().stateFolder, record.runId, EncodeRunRecord(record));
}

// A move stages its data only where its source lies on another volume than the destination;
// a link on the destination's volume moves by a rename, wherever its file lies.
void PosixRunSession::stage(const RunRecord &record)
{
    m_staged.assign(record.sources.size(), 0);
    struct stat destination;
    const bool destinationKnown = m_calls.stat(record.destFolder.c_str(), &destination) == 0;
    if (record.deleteSource && !destinationKnown)
        return;
    bool written = false;
    for (const auto &step : record.plan.steps) {
        if (step.kind != RunStepKind::Transfer)
            continue;
        const auto i = step.index;
        const auto &source = record.sourceIds[i];
        if (!source.exists())
            continue;
        if (record.deleteSource) {
            if (source.device == std::uint64_t(destination.st_dev))
                continue;
            struct stat link;
            if (m_calls.lstat(record.sources[i].c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
                link.st_dev == destination.st_dev)
                continue;
        }
        std::string temp = RunTempPath(record, i);
        if (m_fs.writeTemp(record.sources[i], record.targets[i], temp, false, &source) == 0) {
            m_staged[i] = 1;
            written = true;
        }
    }
    // One flush of the destination's volume instead of one per file; failing, the copies are
    // made again one by one, each flushed on its own.
    if (written && (flushVolumes({record.destFolder}) != 0 || recordStaged(record) != 0))
        dropStaged(record);
}

// What each copy written ahead is, recorded before any takes its name: a recovery takes a file
// at a target for the run's copy only by it.
int PosixRunSession::recordStaged(const RunRecord &record)
{
    std::vector<StagedCopy> copies;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        if (!m_staged[i])
            continue;
        StagedCopy copy{i, {}};
        if (const int error = m_fs.identify(RunTempPath(record, i), copy.identity))
            return error;
        copies.push_back(copy);
    }
    return m_journal.active() ? m_journal.recordStaged(EncodeStagedCopies(copies)) : 0;
}

bool PosixRunSession::staged(std::size_t position) const
{
    return position < m_staged.size() && m_staged[position];
}

int PosixRunSession::flushVolumes(const std::set<std::string> &folders)
{
    std::set<dev_t> flushed;
    for (const auto &folder : folders) {
        const FileHandle opened(
            m_calls, m_calls.open(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
        if (!opened)
            return errno;
        struct stat st;
        int error = m_calls.fstat(opened.fd(), &st) == 0 ? 0 : errno;
        if (!error && flushed.insert(st.st_dev).second)
            error = FlushVolumeOf(m_calls, opened.fd());
        if (error)
            return error;
    }
    return 0;
}

// Temporaries that no operation took into place.
void PosixRunSession::dropStaged(const RunRecord &record)
{
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        if (m_staged[i])
            m_calls.unlink(AT_FDCWD, RunTempPath(record, i).c_str());
    }
    m_staged.clear();
}

// The journal goes only once everything the run did is on disk: a flush that fails keeps
// it, and keeps the sources of moves across volumes whose copies it did not secure.
std::vector<LateFailure> PosixRunSession::finish(const RunRecord &record,
                                                 const std::vector<FileResult> &results)
{
    int flushError = 0;
    const auto flushed = [&flushError](int error) {
        if (!flushError && error != ENOENT)
            flushError = error;
    };
    const auto removals = m_staged;
    dropStaged(record);
    for (const auto &folder : record.folders)
        flushed(m_fs.syncFolder(folder.path));
    std::vector<LateFailure> failures;
    std::set<std::string> sourceFolders;
    for (std::size_t i = 0; i < removals.size(); ++i) {
        if (!removals[i] || !record.deleteSource || results[i].outcome != FileOutcome::Moved)
            continue;
        int error = flushError;
        if (!error && m_calls.unlink(AT_FDCWD, record.sources[i].c_str()) != 0) {
            error = errno;
            m_calls.unlink(AT_FDCWD, record.targets[i].c_str());
        }
        if (error)
            failures.push_back({record.sources[i], error});
        else
            sourceFolders.emplace(folderOf(record.sources[i]));
    }
    for (const auto &folder : sourceFolders)
        flushed(m_fs.syncFolder(folder));
    flushed(m_fs.trash().flush());
    // Kept before the journal goes: a cut in between finishes the run again at the next
    // start, which keeps it once more (the history keeps a run once).
    if (m_keepsHistory && !flushError && m_journal.active())
        m_undoError = KeepRunInHistory(record, results, m_fs);
    if (flushError || m_journal.remove() != 0)
        m_journal.keep();
    m_locks.release();
    return failures;
}
