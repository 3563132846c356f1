// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A run in one folder and what it must leave there: the same table runs against the fake file
// system and a real folder. Names are relative to the folder.
struct RunScenario
{
    std::string name;
    std::map<std::string, std::string> files;
    std::vector<std::string> sources;
    std::int32_t start = 1;
    bool deleteSource = true;
    std::string prefix = {};
    std::set<std::string> folders = {};
    bool caseInsensitive = false; // the fake only: a real folder here tells case apart
    std::string outcomes;
    std::map<std::string, std::string> after; // the files only; folders stay as they were
};

const std::vector<RunScenario> &RunScenarios();
