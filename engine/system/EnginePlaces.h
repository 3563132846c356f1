// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <unistd.h>

// Where the engine keeps what it writes for itself and where the user's Trash is: made once
// at start-up (by the program from the base folders; by a test, from a home of its own) and
// handed in. The engine reads no environment itself.
struct EnginePlaces
{
    std::string stateFolder;    // journals, the history and lock files; empty where there is none
    std::string homeTrash;      // the home trash; empty where there is none
    unsigned uid = ::geteuid(); // whose trash folders at the tops of other volumes are used

    // The places handed to this process, which the engine's entry points take unless given
    // others; until some are handed in, those of the base folders.
    static const EnginePlaces &current();
    static void setCurrent(EnginePlaces places);
};
