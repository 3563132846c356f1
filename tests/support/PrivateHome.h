// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/EnginePlaces.h"
#include "support/TempFolder.h"

#include <string>

// Hands the engine other places for as long as it lives; the places before come back after.
class ScopedEnginePlaces
{
public:
    explicit ScopedEnginePlaces(EnginePlaces places);
    ScopedEnginePlaces(const ScopedEnginePlaces &) = delete;
    ScopedEnginePlaces &operator=(const ScopedEnginePlaces &) = delete;
    ~ScopedEnginePlaces();

    // Changes one of the places handed over, until this goes.
    void setStateFolder(std::string folder);
    void setHomeTrash(std::string folder);

private:
    EnginePlaces m_previous;
};

// A home of the test's own, so that no run reaches the user's state folder or Trash: a fresh
// folder whose state folder (state/quillory) and home trash (data/Trash) the engine is handed
// for as long as it lives.
class PrivateHome
{
public:
    PrivateHome();

    const std::string &path() const { return m_folder.path(); }
    std::string stateFolder() const { return path() + "/state/quillory"; }
    std::string homeTrash() const { return path() + "/data/Trash"; }
    ScopedEnginePlaces &places() { return m_places; }

private:
    TempFolder m_folder;
    ScopedEnginePlaces m_places;
};
