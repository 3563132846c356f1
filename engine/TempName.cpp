// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TempName.h"

#include <atomic>
#include <random>
#include <unistd.h>

// Puts the name in path's folder (up to and including its last slash, or no folder for a bare
// name). For example, a process's first call on "a/b.txt" gives "a/", the prefix, the pid, "-0-"
// and the salt.
std::string MakeTempPath(std::string_view path)
{
    // Atomic, so two threads of one process never read the same count.
    static std::atomic<unsigned long> counter{0};
    static const unsigned long salt = std::random_device{}();
    const auto slash = path.rfind('/');
    const auto folder =
        slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
    return std::string(folder) + std::string(TempNamePrefix) + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(salt);
}
