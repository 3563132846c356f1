// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a renumbering: the folder read and sorted, then one rename(2) a file to
// PREFIX<zero-padded number><lower-case extension>, nothing flushed.
// usage: floor_renumber FOLDER PREFIX START
#include "process/FolderOfFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string folder = argv[1];
    const auto names = SortedFilesIn(folder);
    const long start = std::atol(argv[3]);
    const int width = std::snprintf(nullptr, 0, "%ld", start + long(names.size()) - 1);
    int failed = 0;
    char number[32];
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto dot = names[i].rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : names[i].substr(dot);
        for (auto &c : extension)
            c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        std::snprintf(number, sizeof number, "%0*ld", width, start + long(i));
        const auto to = folder + "/" + argv[2] + number + extension;
        failed += std::rename((folder + "/" + names[i]).c_str(), to.c_str()) != 0;
    }
    return failed ? 1 : 0;
}
