// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrashSandbox.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>

TrashSandbox::TrashSandbox()
{
    setVariable("HOME", folder("home"));
    setVariable("XDG_DATA_HOME", dataHome());
    setVariable("XDG_STATE_HOME", root() + "/state");
}

TrashSandbox::~TrashSandbox()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

std::string TrashSandbox::folder(const std::string &name) const
{
    const auto path = root() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

void TrashSandbox::setVariable(const char *name, const std::optional<std::string> &value)
{
    const char *old = std::getenv(name);
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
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
    if (folder == AT_FDCWD || path[0] == '/')
        return path;
    std::error_code error;
    const auto open =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    return error ? std::string(path) : open.string() + "/" + path;
}
