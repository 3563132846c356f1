// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/EnginePlaces.h"

#include <cstdlib>
#include <functional>

using EnvironmentLookup = std::function<const char *(const char *name)>;

// The engine's places as the desktop's base folders give them: the state folder
// $XDG_STATE_HOME/quillory, or ~/.local/state/quillory when XDG_STATE_HOME is unset, empty
// or relative; the home trash $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; the user running
// the program. HOME, where it is unset or relative, is the user's home folder from the
// password database. A place that cannot be made out is left empty.
EnginePlaces EnginePlacesFromEnvironment(const EnvironmentLookup &lookUp = [](const char *name) {
    return static_cast<const char *>(std::getenv(name));
});
