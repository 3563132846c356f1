// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/EnginePlaces.h"

#include <utility>

namespace {

EnginePlaces &handedIn()
{
    static EnginePlaces places;
    return places;
}

} // namespace

std::string EnginePlaces::historyFolder() const
{
    return stateFolder.empty() ? stateFolder : stateFolder + "/history";
}

const EnginePlaces &EnginePlaces::current()
{
    return handedIn();
}

void EnginePlaces::setCurrent(EnginePlaces places)
{
    handedIn() = std::move(places);
}
