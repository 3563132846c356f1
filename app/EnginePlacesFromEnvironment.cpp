// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EnginePlacesFromEnvironment.h"

#include "engine/trash/TrashInfo.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool isAbsolute(const char *path)
{
    // A null pointer or an empty string (whose first byte is '\0') counts as not absolute.
    return path && path[0] == '/';
}

std::string userHome(const EnvironmentLookup &lookUp)
{
    if (const char *home = lookUp("HOME"); isAbsolute(home))
        return home;
    // Holds the strings of the passwd entry. If it is too small, getpwuid_r fails and the home is
    // left empty.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    // found stays null when the user has no entry, so both the zero return and found are checked.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

} // namespace

EnginePlaces EnginePlacesFromEnvironment(const EnvironmentLookup &lookUp)
{
    EnginePlaces places;
    const auto home = userHome(lookUp);
    // An absolute XDG_STATE_HOME wins. Without it and without a home, stateFolder stays empty.
    if (const char *state = lookUp("XDG_STATE_HOME"); isAbsolute(state))
        places.stateFolder = std::string(state) + "/quillory";
    else if (!home.empty())
        places.stateFolder = home + "/.local/state/quillory";
    // Receives an empty string, not null, when no home was found.
    places.homeTrash = HomeTrashPath(lookUp("XDG_DATA_HOME"), home.c_str());
    places.uid = ::geteuid();
    return places;
}
