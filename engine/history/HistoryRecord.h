// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/RunRecord.h"
#include "engine/journal/RunRecordCheck.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A file that a run left at its target: what an undo takes back, as long as the file at the
// target is still the one the run left there.
struct HistoryFile
{
    std::size_t position = 0; // the target is destFolder + the rule's name for Start + position
    std::string source;
    std::string target;
    // The file at the target when the run ended. A file that a rename took there on its volume
    // keeps the identity its folder's listing gave it (its inode alone): the run looked at it
    // no more, and a later look tells it unchanged by a status change no later than endedNs.
    FileIdentity left;
};

// An unrelated file that bore a target's name and went to the Trash; an undo brings it back
// to that target once the run's own file has left it.
struct HistoryTrashEntry
{
    std::size_t position = 0;
    TrashEntry entry;
};

// What an ended run did, kept after the run so that it can be undone, even after a restart.
struct RunHistoryRecord
{
    std::string runId;
    bool deleteSource = true; // a move; a copy leaves its sources
    TNameRule rule;
    std::string destFolder;   // ends in "/"
    std::int64_t endedNs = 0; // the wall clock after the run's last file operation
    std::vector<RecordedFolder> folders;
    std::vector<HistoryFile> files; // by position, ascending
    std::vector<HistoryTrashEntry> trashed;

    bool empty() const { return files.empty() && trashed.empty(); }
};

inline constexpr int HistoryRecordVersion = 3;

// The same sealing as a run's journal (two copies, each under a header with its length and
// checksum) under a header of its own, so that neither is ever read as the other. The sources
// are kept as names in their one folder, each as the bytes it shares with the one before and
// the rest, and the targets not at all: the rule gives each.
std::string EncodeHistoryRecord(const RunHistoryRecord &record);
// False for a text that holds no intact copy of a history record of this version or of the
// first, which wrote each file whole.
bool DecodeHistoryRecord(std::string_view text, RunHistoryRecord &record);

// The record's lines alone, and the text made of them: for tests that edit a record's lines.
std::string EncodeHistoryRecordBody(const RunHistoryRecord &record);
std::string SealHistoryRecord(std::string_view body);

// Why a decoded record cannot be undone, or empty when it can; checked whole before an undo
// touches anything: the run id's form, the sources single names in one folder, every target
// the one the rule names for its position, positions ascending and within the run, files that
// exist, no source or target twice, every Trash entry inside a trash and at a position of
// the record, and the folders those of the sources and the destination.
std::string_view HistoryRecordFault(const RunHistoryRecord &record, const TrashPlaces &trash);
