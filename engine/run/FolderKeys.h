// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Path.h"
#include "engine/plan/RunPlan.h"
#include "engine/system/PosixCalls.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The keys that tell whether two paths name one file: each folder is known by its device and
// inode whatever its spelling, and compares names as its volume does (letter for letter, or
// ignoring case). Learnt once per folder, so use one object per run.
class FolderKeys
{
public:
    struct Folder
    {
        std::string key;
        bool ignoresCase = false;
        std::uint32_t id = 0; // one for each key: NameKey::folder
    };

    explicit FolderKeys(const PosixCalls &calls);

    // The folder at path, learnt from the first name asked for there.
    const Folder &folder(std::string_view path, std::string_view name);
    std::string nameKey(const std::string &path);
    void nameKeys(const std::vector<std::string> &paths, NameKeys &keys);

private:
    Folder *identifyFolder(const std::string &path, std::string_view name);
    Folder *add(std::string key, bool ignoresCase);

    const PosixCalls &m_calls;
    // Folders by the spelling they were reached through, and by device and inode: every
    // spelling of one folder leads to one entry, which holds how that folder compares names.
    std::unordered_map<std::string, Folder *, PathHash, std::equal_to<>> m_bySpelling;
    std::unordered_map<std::string, Folder *> m_byObject;
    std::deque<Folder> m_folders;
    std::unordered_map<std::string, std::uint32_t> m_folderIds;
};
