// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <optional>
#include <string>

struct TrashEntry;

// Where the Trash entries of a run may lie: the user's home trash, and this user's trash
// folders at the top of a volume (.Trash/$uid, .Trash-$uid), as desktops share them.
struct TrashPlaces
{
    std::string homeTrash;
    unsigned uid = 0;
};

// The top folder of the volume whose trash holds entry, ending in "/"; empty for the home
// trash; nothing for an entry that lies in no trash.
std::optional<std::string> TrashTopdir(const TrashEntry &entry, const TrashPlaces &trash);

// Whether entry's trash is the home trash or lies at the top of the volume that holds
// original's folder.
bool TrashAtVolumeTop(const TrashEntry &entry, const std::string &original, const PosixCalls &calls,
                      const TrashPlaces &trash);
