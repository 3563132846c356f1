// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A renumbering as the window starts it: the folder read and sorted, the list handed to
// RunBatch with every safety on (journal, history, locks, flushes). The engine takes its
// places from the base folders of the environment it is started with.
// usage: run_renumber FOLDER PREFIX START
#include "engine/run/BatchRun.h"
#include "process/FolderOfFiles.h"

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string folder = argv[1];
    std::vector<std::string> paths;
    for (const auto &name : SortedFilesIn(folder))
        paths.push_back(folder + "/" + name);
    TBatchSettings settings;
    settings.Rule.Prefix = argv[2];
    settings.Rule.Start = std::atoi(argv[3]);
    settings.Rule.Count = std::int32_t(paths.size());
    settings.DestFolder = folder + "/";
    settings.DeleteSource = true;
    try {
        for (const auto &result : RunBatch(settings, std::move(paths))) {
            if (result.outcome != FileOutcome::Moved && result.outcome != FileOutcome::LeftInPlace)
                return 1;
        }
    } catch (const std::exception &) {
        return 1;
    }
    return 0;
}
