// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Path.h"
#include "engine/run/ListedNames.h"
#include "engine/system/PosixCalls.h"

#include <array>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// What the run's folders held when first read, each read once: on a thread of its own where
// the run names its folders ahead, else at the first look.
class FolderListings
{
public:
    // What a folder held when first read: each name with its inode and type, and the names
    // case folded once a look needs them.
    struct Listing
    {
        bool read = false;
        bool keepsInodes = true;
        dev_t device = 0;
        ListedNames names;
        std::optional<std::unordered_set<std::string>> folded;
    };

    explicit FolderListings(const PosixCalls &calls);

    // Reads the folders' listings on a thread of their own; the first look at any listing
    // waits for them.
    void listAhead(std::vector<std::string> folders);
    Listing &listing(std::string_view folderPath);

private:
    static Listing read(const PosixCalls &calls, const std::string &folderPath);
    void adoptListedAhead();

    const PosixCalls &m_calls;
    std::unordered_map<std::string, Listing, PathHash, std::equal_to<>> m_byFolder;
    // A run's names lie in one or two folders, asked for in turn: the two last ones are kept
    // at hand, the newer first. Nodes of the map stay where they are, and so do their keys.
    struct RecentListing
    {
        std::string_view path;
        Listing *listing = nullptr;
    };
    std::array<RecentListing, 2> m_recentListings;
    std::future<std::vector<std::pair<std::string, Listing>>> m_listedAhead;
};
