#pragma once

#include "RunInvariant.h"
#include "engine/BatchRun.h"

#include <string>
#include <vector>

class FileSystem;

// One run on real folders, checked against the run invariant over every folder in roots.
struct DiskRun
{
    TBatchSettings settings;
    std::vector<std::string> sources;
    std::vector<std::string> roots;
    NameFold fold = {};

    std::vector<FileResult> run(FileSystem *fs = nullptr) const;
};

// Outcomes in short: M moved, C copied, S skipped, F failed, L left in place.
std::string OutcomeCodes(const std::vector<FileResult> &results);
