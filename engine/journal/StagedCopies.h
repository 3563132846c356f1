// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/FileIdentity.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A copy written ahead of a run's renames under its position's temporary, as it was once
// flushed: the file a rename then takes to the target keeps that identity, so a recovery can
// tell the run's copy at a target from any other file of the same size and time.
struct StagedCopy
{
    std::size_t position = 0;
    FileIdentity identity;

    bool operator==(const StagedCopy &) const = default;
};

// Sealed as a journal is (two copies, each under a header with its length and checksum).
std::string EncodeStagedCopies(const std::vector<StagedCopy> &copies);
// False for a text with no intact copy, or positions not ascending or not below positions.
bool DecodeStagedCopies(std::string_view text, std::size_t positions,
                        std::vector<StagedCopy> &copies);
