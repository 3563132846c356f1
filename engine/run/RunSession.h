// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/RunJournal.h"
#include "engine/run/BatchRun.h"
#include "engine/run/FileSystem.h"
#include "engine/run/FolderLock.h"
#include "engine/system/PosixCalls.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

class PosixFileSystem;
struct RunRecord;

// What lasts for one run around its file operations: the folders it holds, its journal, the
// copies written ahead of the renames, and the flushes and removals at its end. The default
// keeps nothing, for file systems that have no disk beneath.
class RunSession
{
public:
    virtual ~RunSession() = default;

    // Waits until no other run works on these folders, then keeps them until finish.
    [[nodiscard]] virtual int lockFolders(const std::vector<std::string> &) { return 0; }
    // Records the run durably before its first file operation, with the volumes of its
    // folders; the run fails as a whole when it cannot.
    [[nodiscard]] virtual int begin(RunRecord &) { return 0; }
    // Writes the data of a copy, or of a move whose source lies on another volume than the
    // target's folder, under the position's temporary ahead of the renames, and flushes it.
    virtual void stage(const RunRecord &) {}
    // Whether position's data waits under its temporary: the move or copy places it there,
    // and a move leaves its source for finish to remove.
    virtual bool staged(std::size_t) const { return false; }
    // Flushes the run's folders and the Trash, removes the sources of moves across volumes
    // whose copies are then safe, keeps what the run did for an undo, and forgets the run's
    // record once all of it is. Lists the sources that stayed.
    virtual std::vector<LateFailure> finish(const RunRecord &, const std::vector<FileResult> &)
    {
        return {};
    }
    // Once finished: why the run cannot be undone, 0 when it is kept or did nothing.
    virtual int undoError() const { return 0; }
};

// A run's session on a POSIX system, over the file system that carries out its operations.
class PosixRunSession : public RunSession
{
public:
    // keepsHistory: whether the run, once ended, is kept for an undo.
    explicit PosixRunSession(PosixFileSystem &fs, bool keepsHistory = true);

    int lockFolders(const std::vector<std::string> &folders) override;
    int begin(RunRecord &record) override;
    void stage(const RunRecord &record) override;
    bool staged(std::size_t position) const override;
    std::vector<LateFailure> finish(const RunRecord &record,
                                    const std::vector<FileResult> &results) override;
    int undoError() const override { return m_undoError; }

    // For a recovery, which adopts the journal of a run that died instead of writing one.
    RunJournal &journal() { return m_journal; }

private:
    int flushVolumes(const std::set<std::string> &folders);
    int recordStaged(const RunRecord &record);
    void dropStaged(const RunRecord &record);

    PosixFileSystem &m_fs;
    const PosixCalls &m_calls;
    RunJournal m_journal;
    FolderLocks m_locks;
    std::vector<char> m_staged;
    bool m_keepsHistory;
    int m_undoError = 0;
};
