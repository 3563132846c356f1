// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/TempName.h"

#include "core/Path.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {} // namespace

// Builds the name from the folder of path, the shared prefix, the process id, a per-process
// counter and a salt, each joined by a dash.
std::string MakeTempPath(std::string_view path)
{
    // Atomic, so calls from several threads each take their own number.
    static std::atomic<unsigned long> counter{0};
    // Drawn once, on the first call, and kept for every later name in this process.
    static const unsigned long salt = std::random_device{}();
    return std::string(folderPrefix(path)) + std::string(TempNamePrefix) +
           std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(salt);
}

// No randomness here: the same path, run id and tag always give the same name, so it can be worked
// out again later.
std::string RunHiddenPath(std::string_view path, std::string_view runId, std::string_view tag)
{
    std::string hidden(folderPrefix(path));
    hidden += TempNamePrefix;
    hidden += runId;
    hidden += '-';
    hidden += tag;
    return hidden;
}

std::string MakeRunId()
{
    std::random_device device;
    // Two draws are joined into 64 bits and printed as sixteen zero-padded hex digits; the
    // seventeenth byte holds the terminator.
    const unsigned long long value = (static_cast<unsigned long long>(device()) << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}
