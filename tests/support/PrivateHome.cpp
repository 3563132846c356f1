// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PrivateHome.h"

#include <utility>

// The current places are read before the new ones are set, so the destructor can hand them back.
ScopedEnginePlaces::ScopedEnginePlaces(EnginePlaces places) : m_previous(EnginePlaces::current())
{
    EnginePlaces::setCurrent(std::move(places));
}

ScopedEnginePlaces::~ScopedEnginePlaces()
{
    EnginePlaces::setCurrent(std::move(m_previous));
}

// Only this one place is replaced, and the others stay as they are. The destructor still restores
// the places from before construction.
void ScopedEnginePlaces::setStateFolder(std::string folder)
{
    auto places = EnginePlaces::current();
    places.stateFolder = std::move(folder);
    EnginePlaces::setCurrent(std::move(places));
}

void ScopedEnginePlaces::setHomeTrash(std::string folder)
{
    auto places = EnginePlaces::current();
    places.homeTrash = std::move(folder);
    EnginePlaces::setCurrent(std::move(places));
}

// m_folder is declared before m_places, so the folder exists before its paths are handed over. It
// is also removed only after the places are restored.
PrivateHome::PrivateHome()
    : m_places(EnginePlaces{m_folder.path() + "/state/quillory", m_folder.path() + "/data/Trash"})
{}
