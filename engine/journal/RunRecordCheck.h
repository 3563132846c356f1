// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct RunRecord;
struct TrashEntry;

// Where the Trash entries of a run may lie: the user's home trash, and this user's trash
// folders at the top of a volume (.Trash/$uid, .Trash-$uid), as desktops share them.
struct TrashPlaces
{
    std::string homeTrash;
    unsigned uid = 0;
};

// Why a decoded record cannot be acted on, or empty when it can. Checked whole before a
// recovery touches anything: the run id's form, every name a single path part, every folder
// one the run's settings name (the targets follow from the rule, the destination and the
// sources), identities that are not another position's, every Trash entry inside a trash.
std::string_view RunRecordFault(const RunRecord &record, const TrashPlaces &trash);

// The top folder of the volume whose trash holds entry, ending in "/"; empty for the home
// trash; nothing for an entry that lies in no trash.
std::optional<std::string> TrashTopdir(const TrashEntry &entry, const TrashPlaces &trash);

// A run id as runs make them: sixteen lower-case hexadecimal digits.
bool IsRunId(std::string_view id);
