// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

// A run renaming in place within one folder, by name.
struct ModelRun
{
    std::map<std::string, std::string> files; // name -> content
    std::vector<std::string> sources;         // names in list order
    std::int32_t start = 1;
    bool deleteSource = true;
    std::string prefix = {};
    bool caseInsensitive = false;
};

// What the run must leave where nothing fails: the outcome codes (M moved, C copied,
// S skipped, L left in place) and the folder's files by folded name.
struct ModelOutcome
{
    std::string outcomes;
    std::map<std::string, std::string> files;
};

// The name as the run's volume compares it.
std::string FoldName(const ModelRun &run, const std::string &name);

// Position by position in list order: a file missing at the start is skipped; a target
// that names the source itself leaves it (a move changes only the letter case of its name);
// otherwise a move takes the file to its target, after which its later listings find it
// gone, and a copy copies it. Whatever bore a target name before is replaced.
ModelOutcome ExpectedOutcome(const ModelRun &run);

// Chains, rings, second listings, vanished files, unrelated files at targets and names in
// another letter case, small enough that every shape comes up many times.
ModelRun MakeRandomRun(std::mt19937 &random, bool caseInsensitive);

std::string Describe(const ModelRun &run);
