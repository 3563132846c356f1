// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/undo/RunUndo.h"

#include <optional>
#include <vector>

class PosixFileSystem;
struct HistoryFile;
struct RunHistoryRecord;

// The run's files as an undo finds them before it begins.

// For each entry of history.trashed, the file of the run at its position (none where no file
// is), found in one pass over the files.
std::vector<const HistoryFile *> TrashedFiles(const RunHistoryRecord &history);

// The folders a run worked in, on the volumes it worked on; and the Trash entries where a
// trash may lie.
bool RunInPlace(const RunHistoryRecord &history, PosixFileSystem &fs);

// The identities recorded on a volume that came back under another device number, moved over.
void PlaceIdentities(RunHistoryRecord &history, PosixFileSystem &fs);

// Looks at every file the run left before an undo begins: those that are still what the run
// left them are then known whole, so that the undo's own journal names each whole, and the
// undo acts on what it just found. The others stay, and so do the unrelated files they
// replaced, in the Trash. Returns what stays (files left blank); nothing where a volume of the
// run is away.
std::optional<UndoReport> FirmIdentities(RunHistoryRecord &history, PosixFileSystem &fs);
