// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Contents by path; a folder is recorded with FolderMark as its content, anything else that
// is not a regular file (never opened) with SpecialMark.
using Snapshot = std::map<std::string, std::string>;
inline const std::string FolderMark("\0folder", 7);
inline const std::string SpecialMark("\0special", 8);

// Every file and folder below root by full path, files with their contents.
Snapshot SnapshotOf(const std::string &root);

// How a volume compares names: a case-insensitive one maps a name to a common spelling.
using NameFold = std::function<std::string(const std::string &)>;

std::vector<std::string> TargetsOf(const TBatchSettings &settings,
                                   const std::vector<std::string> &sources);

// What every run must leave behind, given the files before and after it:
// - every source content present before is present after;
// - a target whose operation succeeded holds exactly its source's old content;
// - a source whose operation failed, was left in place or skipped still holds its content
//   under its old name (unless another listing of it moved it), or, after a failure, under
//   a visible name beside it ("name (n).ext");
// - files that are neither sources nor targets of a successful operation are untouched,
//   and nothing appears except at such targets;
// - in move mode no source content exists twice; no temporary file remains.
// A volume's trash folder (.Trash-$uid, .Trash/$uid) is left out of both snapshots.
// Source contents must be pairwise distinct for the check to be meaningful.
void ExpectRunInvariant(const Snapshot &before, const Snapshot &after,
                        const std::vector<std::string> &sources,
                        const std::vector<std::string> &targets, bool deleteSource,
                        const std::vector<FileResult> &results, const NameFold &fold = {});
