// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/plan/NameRule.h"
#include "engine/trash/TrashPlaces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RunRecord;

// Why a decoded record cannot be acted on, or empty when it can. Checked whole before a
// recovery touches anything: the run id's form, every name a single path part, every folder
// one the run's settings name (the targets follow from the rule, the destination and the
// sources), identities that are not another position's, every Trash entry inside a trash.
std::string_view RunRecordFault(const RunRecord &record, const TrashPlaces &trash);

// Pieces of that check that other records of a run share; each says why, or is empty.
// A source that is no single name in folder (the first source's), or a folder that is not
// absolute and plain.
std::string_view SourceFault(std::string_view folder, std::string_view source);
// A target that is not the name the rule gives number's source in destFolder, or a
// destination that is not absolute and plain.
std::string_view TargetFault(const TNameRule &rule, std::string_view destFolder,
                             std::int64_t number, const std::string &source,
                             std::string_view target);

// A run id as runs make them: sixteen lower-case hexadecimal digits.
bool IsRunId(std::string_view id);
