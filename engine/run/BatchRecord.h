// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/RunRecord.h"
#include "engine/plan/RunPlan.h"
#include "engine/run/BatchRun.h"

#include <string>
#include <vector>

class FileSystem;

// Everything a run decides before it touches a file.
struct PlannedBatch
{
    std::vector<std::string> targets; // DestFolder + the new name of each position
    RunPlan plan;
};

// Names every position's target and orders the run, asking the file system only how its
// folders compare names.
PlannedBatch PlanBatch(const TBatchSettings &Settings, const std::vector<std::string> &SourcePaths,
                       FileSystem &fs);

// The folders a run works in: the destination and each source's.
std::vector<std::string> RunFolders(const TBatchSettings &Settings,
                                    const std::vector<std::string> &SourcePaths);

// The plan with what the run will find, as its journal records it: a fresh run id, each
// source's identity, and the Trash entry of each unrelated file that bears a target name.
RunRecord RecordBatch(const TBatchSettings &Settings, std::vector<std::string> SourcePaths,
                      FileSystem &fs);
