// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrashSandbox.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>

TrashSandbox::TrashSandbox()
    : m_places(EnginePlaces{m_root.path() + "/state/quillory", m_root.path() + "/data/Trash"})
{
    // The home folder is made at once so that it exists for the whole life of the sandbox.
    folder("home");
}

std::string TrashSandbox::folder(const std::string &name) const
{
    const auto path = root() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

Snapshot TreeOf(const std::string &root)
{
    Snapshot tree;
    for (const auto &[path, content] : SnapshotOf(root))
        tree[path.substr(root.size() + 1)] = content;
    return tree;
}

std::string PathAt(int folder, const char *path)
{
    // An absolute path, or one relative to the working folder, already names itself.
    if (folder == AT_FDCWD || path[0] == '/')
        return path;
    std::error_code error;
    // The /proc link of the descriptor gives the open folder's path; if it cannot be read, path is
    // returned alone.
    const auto open =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    return error ? std::string(path) : open.string() + "/" + path;
}
