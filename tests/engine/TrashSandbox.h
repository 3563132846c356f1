// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RunInvariant.h"
#include "support/PrivateHome.h"
#include "support/TempFolder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A home of its own for one test: the engine is handed a state folder and a home trash in a
// fresh folder for as long as the sandbox lives, so that no test reaches the user's own Trash.
class TrashSandbox
{
public:
    TrashSandbox();
    TrashSandbox(const TrashSandbox &) = delete;
    TrashSandbox &operator=(const TrashSandbox &) = delete;

    const std::string &root() const { return m_root.path(); }
    std::string home() const { return root() + "/home"; }
    std::string dataHome() const { return root() + "/data"; }
    std::string homeTrash() const { return dataHome() + "/Trash"; }
    // A new folder below the root.
    std::string folder(const std::string &name) const;

    // The places handed to the engine, to change for the sandbox's life.
    ScopedEnginePlaces &places() { return m_places; }

private:
    TempFolder m_root;
    ScopedEnginePlaces m_places;
};

// Everything below root by its path relative to root, folders with FolderMark.
Snapshot TreeOf(const std::string &root);

// The whole path that a call relative to the open folder (or AT_FDCWD) names by path: for
// calls injected into the engine, which reaches the Trash through its folders' descriptors.
std::string PathAt(int folder, const char *path);
