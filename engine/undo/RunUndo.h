// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"
#include "engine/system/EnginePlaces.h"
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
class RunJournal;
struct RunHistoryRecord;

// Nothing when no run is kept to take back. Reads only the newest record.
std::optional<UndoOffer> NewestUndo(const EnginePlaces &places = EnginePlaces::current());

// Takes back the newest run and forgets it, so that the next undo takes the run before.
// Moves go back to their old names, copies to the Trash, the files the run replaced come back
// from the Trash; nothing is overwritten. Throws RunNotRecorded when its journal cannot be
// written.
UndoReport UndoNewestRun(const ProgressCallback &onProgress = {},
                         const PosixCalls &calls = PosixCalls::system(),
                         const EnginePlaces &places = EnginePlaces::current());

// The id an undo's hidden names carry, made from the run's id and never equal to it.
std::string UndoHiddenId(const std::string &runId);

// Takes back a run under an undo journal already written (by an undo begun now, or one cut
// off and resumed from its journal); the journal is removed when the undo is whole and kept
// for a later try where something is left. finished tells which.
UndoReport FinishRecordedUndo(RunHistoryRecord history, PosixFileSystem &fs, RunJournal &journal,
                              const ProgressCallback &onProgress, bool resumed, bool &finished);
