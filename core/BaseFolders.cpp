// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/BaseFolders.h"

#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

bool isAbsolute(const char *path)
{
    return path && path[0] == '/';
}

// Drops every trailing "/", so "/home/u//" gives "/home/u" and "/" gives an empty string, to which
// callers append a "/"-led suffix.
std::string withoutTrailingSlashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

// HOME wins only when absolute; otherwise the effective user's password entry is asked, and an
// empty string means neither gave an absolute folder.
std::string userHome(const EnvironmentLookup &lookUp)
{
    if (const char *home = lookUp("HOME"); isAbsolute(home))
        return home;
    // Scratch space for the entry's strings; should getpwuid_r fail or find no entry, the home
    // stays empty.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

} // namespace

BaseFolders BaseFoldersFromEnvironment(const EnvironmentLookup &lookUp)
{
    BaseFolders folders;
    const auto home = userHome(lookUp);
    // With no absolute XDG_STATE_HOME and no home, stateFolder stays empty.
    if (const char *state = lookUp("XDG_STATE_HOME"); isAbsolute(state))
        folders.stateFolder = withoutTrailingSlashes(state) + "/quillory";
    else if (!home.empty())
        folders.stateFolder = withoutTrailingSlashes(home) + "/.local/state/quillory";
    // An empty home reaches HomeTrashPath as "", which isAbsolute rejects.
    folders.homeTrash = HomeTrashPath(lookUp("XDG_DATA_HOME"), home.c_str());
    return folders;
}

std::string HomeTrashPath(const char *xdgDataHome, const char *home)
{
    if (isAbsolute(xdgDataHome))
        return withoutTrailingSlashes(xdgDataHome) + "/Trash";
    if (isAbsolute(home))
        return withoutTrailingSlashes(home) + "/.local/share/Trash";
    return {};
}
