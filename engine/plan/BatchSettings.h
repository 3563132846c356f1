// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/plan/NameRule.h"

#include <string>

struct TBatchSettings
{
    TNameRule Rule;
    std::string DestFolder; // ends in "/"
    bool DeleteSource = true;
};
