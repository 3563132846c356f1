// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FileIdentity.h"
#include "engine/RunPlan.h"
#include "engine/Trash.h"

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

// Everything a run decides before its first file operation, so that a run that was cut off
// can be finished from it: every hidden name the run uses follows from runId and a position.
struct RunRecord
{
    std::string runId;
    bool deleteSource = true;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    std::vector<FileIdentity> sourceIds; // as found before the run; no file where missing
    std::vector<UnrelatedFile> unrelated;
    RunPlan plan;
};

inline constexpr int RunRecordVersion = 1;

// A compact text, binary-safe (names are bytes): a header with the version, a table of
// folders, one line per position, step and ring, and a last line that marks it complete.
std::string EncodeRunRecord(const RunRecord &record);
// False for a text that is not a complete record of this version.
bool DecodeRunRecord(std::string_view text, RunRecord &record);

// The hidden temporary of a position, beside its target.
std::string RunTempPath(const RunRecord &record, std::size_t position);
// The hidden name a ring's first file is set aside under, beside that file.
std::string RunAsidePath(const RunRecord &record, std::size_t ring);
