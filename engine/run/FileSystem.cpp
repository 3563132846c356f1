// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/FileSystem.h"

#include "core/Path.h"

namespace {

// The most "name (n)" names tried before giving up.
constexpr int maxVisibleNames = 999;

} // namespace

int MoveToVisibleName(FileSystem &fs, const std::string &from, const std::string &path)
{
    // Starting at EEXIST makes the loop run at least once; when all 999 names fail, the error of
    // the last try is returned.
    int error = EEXIST;
    for (int n = 1; n <= maxVisibleNames && error; ++n)
        error = fs.move(from, VisibleNameBeside(path, n), Replace::Never);
    return error;
}

int FileSystem::identifySources(const std::vector<std::string> &sources,
                                const std::vector<std::string> &targets, bool move,
                                std::vector<FileIdentity> &ids)
{
    ids.assign(sources.size(), {});
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Only ENOSYS stops the loop; any other error leaves that position's identity as assigned
        // above and goes on.
        if (const int error = identifySource(sources[i], targets[i], move, ids[i]); error == ENOSYS)
            return error;
    }
    return 0;
}

void FileSystem::nameKeys(const std::vector<std::string> &paths, PathRole role, NameKeys &keys)
{
    keys.reserve(paths.size());
    // Each key is nameKey's whole string, which already tells folders apart, so all share folder
    // id 0.
    for (const auto &path : paths)
        keys.addCopy(0, nameKey(path, role));
}
