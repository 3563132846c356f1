// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RunInvariant.h"
#include "engine/run/BatchRun.h"
#include "support/OutcomeCodes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class PosixFileSystem;

// One run on real folders, checked against the run invariant over every folder in roots.
struct DiskRun
{
    TBatchSettings settings;
    std::vector<std::string> sources;
    std::vector<std::string> roots;
    NameFold fold = {};
    // Called between the run and the check, for a volume whose caches can show a name's
    // old file after a change made through another spelling of its folder (a remount).
    std::function<void()> settle = {};

    std::vector<FileResult> run(PosixFileSystem *fs = nullptr) const;
};

using Files = std::map<std::string, std::string>;

// Everything below root by its path relative to root, folders with FolderMark.
Files FilesIn(const std::string &root);

// A run of the names of sourceFolder into destination, checked over both folders.
DiskRun MakeDiskRun(const std::string &sourceFolder, const std::vector<std::string> &names,
                    const std::string &destination, bool deleteSource, std::int32_t start = 1,
                    const std::string &prefix = {});
