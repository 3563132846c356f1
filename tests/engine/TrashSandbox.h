// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RunInvariant.h"
#include "support/TempFolder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A home of its own for one test: HOME, XDG_DATA_HOME and XDG_STATE_HOME point into a fresh
// folder for as long as the sandbox lives, so that no test reaches the user's own Trash.
class TrashSandbox
{
public:
    TrashSandbox();
    TrashSandbox(const TrashSandbox &) = delete;
    TrashSandbox &operator=(const TrashSandbox &) = delete;
    ~TrashSandbox();

    const std::string &root() const { return m_root.path(); }
    std::string home() const { return root() + "/home"; }
    std::string dataHome() const { return root() + "/data"; }
    std::string homeTrash() const { return dataHome() + "/Trash"; }
    // A new folder below the root.
    std::string folder(const std::string &name) const;

    // Sets a variable (unsets it without a value) until the sandbox goes.
    void setVariable(const char *name, const std::optional<std::string> &value);

private:
    TempFolder m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Everything below root by its path relative to root, folders with FolderMark.
Snapshot TreeOf(const std::string &root);

// The whole path that a call relative to the open folder (or AT_FDCWD) names by path: for
// calls injected into the engine, which reaches the Trash through its folders' descriptors.
std::string PathAt(int folder, const char *path);
