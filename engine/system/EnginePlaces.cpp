// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/EnginePlaces.h"

#include "core/BaseFolders.h"

#include <utility>

namespace {

// A caller that hands in none (a tool driving the engine) gets those the environment gives,
// made once.
EnginePlaces &handedIn()
{
    static EnginePlaces places = [] {
        const auto folders = BaseFoldersFromEnvironment();
        return EnginePlaces{folders.stateFolder, folders.homeTrash};
    }();
    return places;
}

} // namespace

const EnginePlaces &EnginePlaces::current()
{
    return handedIn();
}

void EnginePlaces::setCurrent(EnginePlaces places)
{
    handedIn() = std::move(places);
}
