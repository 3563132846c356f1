// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

// A hidden name, unique to this process and call, in the folder that holds path. Temporary
// files of a run all carry it so that a left-over one is recognisable.
std::string MakeTempPath(std::string_view path);

inline constexpr std::string_view TempNamePrefix = ".quillory-";

// The hidden name that a run decides in advance, in the folder that holds path: the run's
// id and a tag that tells its use apart.
std::string RunHiddenPath(std::string_view path, std::string_view runId, std::string_view tag);

// A fresh id for a run: random, so that two runs never share hidden names.
std::string MakeRunId();

// Tries makeAt with fresh temporary names beside path until one is not taken (EEXIST).
template <typename MakeAt>
int WithFreshTempPath(std::string_view path, std::string &tempPath, MakeAt makeAt)
{
    constexpr int attempts = 16;
    int error = 0;
    for (int i = 0; i < attempts; ++i) {
        tempPath = MakeTempPath(path);
        error = makeAt(tempPath);
        if (error != EEXIST)
            return error;
    }
    return error;
}
