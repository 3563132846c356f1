// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/StagedCopies.h"
#include "engine/plan/BatchSettings.h"
#include "engine/plan/RunPlan.h"
#include "engine/system/FileIdentity.h"
#include "engine/trash/Trash.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An unrelated file that bears a target name and goes to the Trash when the target is
// entered. error is set where no trash can take it: then the position fails.
struct UnrelatedFile
{
    std::size_t position = 0;
    FileIdentity identity;
    TrashEntry entry;
    int error = 0;
};

// A folder that holds sources or targets, ending in "/".
struct RecordedFolder
{
    std::string path;
    FolderVolume volume;
};

// Everything a run decides before its first file operation, so that a run that was cut off
// can be finished from it: every hidden name the run uses follows from runId and a position.
struct RunRecord
{
    std::string runId;
    bool deleteSource = true;
    TNameRule rule;         // the targets follow from it, the destination and the sources
    std::string destFolder; // ends in "/"
    std::vector<RecordedFolder> folders;
    std::vector<std::string> sources;
    std::vector<std::string> targets;    // each the rule's name for its position: never written
    std::vector<FileIdentity> sourceIds; // as found before the run; no file where missing
    std::vector<UnrelatedFile> unrelated;
    RunPlan plan;
    // The copies written ahead of the renames, by position: recorded beside the journal once
    // they are flushed, never in its text.
    std::vector<StagedCopy> staged;
};

inline constexpr int RunRecordVersion = 3;

// A compact text, binary-safe (names are bytes): the settings, a table of folders, one line
// per position with its source alone, the steps (one line for each run of steps that go on by
// one position, as a chain's do), the rings, and a last line that marks it complete. The text
// is written twice, each copy under a header with its length and checksum, so that one
// damaged place leaves the other copy to read.
std::string EncodeRunRecord(const RunRecord &record);
// False for a text that holds no intact copy of a record of this version or the one before,
// or whose indexes lie outside the record.
bool DecodeRunRecord(std::string_view text, RunRecord &record);

// The record's lines alone, and the text made of them: for tests that edit a record's lines
// as a person or a faulty program would.
std::string EncodeRunRecordBody(const RunRecord &record);
std::string SealRunRecord(std::string_view body);

// The hidden temporary of a position, beside its target.
std::string RunTempPath(const RunRecord &record, std::size_t position);
// The same, named only once asked for: a move by a rename never needs it.
std::function<std::string()> RunTempName(const RunRecord &record, std::size_t position);
// The hidden name a ring's first file is set aside under, beside that file.
std::string RunAsidePath(const RunRecord &record, std::size_t ring);
