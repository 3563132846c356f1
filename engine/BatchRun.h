// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/NameRule.h"

#include <functional>
#include <string>
#include <vector>

class FileSystem;

struct TBatchSettings
{
    TNameRule Rule;
    std::string DestFolder; // ends in "/"
    bool DeleteSource = true;
};

enum class FileOutcome { Moved, Copied, Skipped, Failed, LeftInPlace };

struct FileResult
{
    FileOutcome outcome = FileOutcome::Skipped;
    int error = 0; // errno of a failure
};

// Called between file operations so a window can keep repainting during a long run.
using ProgressCallback = std::function<void()>;

// Moves or copies SourcePaths[k] to DestFolder + MakeNewFileName(Rule, Start + k, ...).
std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 const std::vector<std::string> &SourcePaths,
                                 const ProgressCallback &onProgress = {});
std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 const std::vector<std::string> &SourcePaths, FileSystem &fs,
                                 const ProgressCallback &onProgress = {});
