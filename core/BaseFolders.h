// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

// Where the desktop's base folders put the program's state and the user's home trash: read
// from the environment once, at start-up, and handed to the engine.
struct BaseFolders
{
    std::string stateFolder; // empty where none can be made out
    std::string homeTrash;   // empty where none can be made out
};

using EnvironmentLookup = std::function<const char *(const char *name)>;

// The state folder $XDG_STATE_HOME/quillory, or ~/.local/state/quillory when XDG_STATE_HOME
// is unset, empty or relative; the home trash as HomeTrashPath gives it. HOME, where it is
// unset or relative, is the user's home folder from the password database.
BaseFolders BaseFoldersFromEnvironment(const EnvironmentLookup &lookUp = [](const char *name) {
    return static_cast<const char *>(std::getenv(name));
});

// $XDG_DATA_HOME/Trash, or $HOME/.local/share/Trash when XDG_DATA_HOME is unset, empty or
// relative (a relative value is invalid and ignored). Empty when neither can be used.
std::string HomeTrashPath(const char *xdgDataHome, const char *home);
