// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"
#include "engine/system/PosixCalls.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The newest run that can be taken back: whether it copied or moved, how many files, the
// folder they came from and the one they went to (each ending in "/"; the same for a rename in
// place), and when the run ended.
struct UndoOffer
{
    bool copied = false;
    std::size_t files = 0;
    std::string sourceFolder{};
    std::string destFolder{};
    std::int64_t endedNs = 0; // wall clock, nanoseconds since the epoch
    std::size_t replaced = 0; // files the run sent to the Trash, which come back
};

// A file the run replaced that stays in the Trash: the name it would have taken back, and why
// (EEXIST: the name is taken).
struct RestoreFailure
{
    std::string path{};
    int error = 0;
};

// What an undo did: of how many files, and the paths of those that stayed where they were
// (changed, moved away or their old name taken since the run).
struct UndoReport
{
    std::size_t files = 0;
    std::vector<std::string> stayed = {};
    // Of stayed, those whose old name another file has taken since the run; the others were
    // changed or moved away since.
    std::vector<std::string> nameTaken = {};
    // The files the run replaced that could not come back from the Trash.
    std::vector<RestoreFailure> notRestored = {};
};

class PosixFileSystem;
struct RecoveredRun;
struct RunRecord;

// Nothing when no run is kept to take back. Reads only the newest record.
std::optional<UndoOffer> NewestUndo();

// Takes back the newest run and forgets it, so that the next undo takes the run before.
// Moves go back to their old names, copies to the Trash, the files the run replaced come back
// from the Trash; nothing is overwritten. Throws RunNotRecorded when its journal cannot be
// written.
UndoReport UndoNewestRun(const ProgressCallback &onProgress = {},
                         const PosixCalls &calls = PosixCalls::system());

// Keeps what an ended run did, for a later undo: each file it took to its target with the
// identity the file has there now, and the unrelated files it sent to the Trash. 0 when it is
// kept (or did nothing to take back), else why it cannot be undone.
[[nodiscard]] int KeepRunInHistory(const RunRecord &record, const std::vector<FileResult> &results,
                                   PosixFileSystem &fs);

// Finishes the undos that were cut off, from the records their journals hold; returns how
// many were finished, and adds what became of each to recovered where given.
int RecoverCutOffUndos(const PosixCalls &calls = PosixCalls::system(),
                       std::vector<RecoveredRun> *recovered = nullptr);
