// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum TExtensionKind { ekSource, ekCustom };

// Inputs of the new-name rule, filled from the window each time the rule is used.
// Strings are bytes: a file name that is not valid UTF-8 passes through untouched.
struct TNameRule
{
    std::string Prefix;
    std::int32_t Start = 1;
    std::int32_t Count = 0;
    TExtensionKind ExtensionKind = ekSource;
    std::string CustomExt;
};

// Numbers are 64-bit here so that Start + Count - 1 and Start + k never overflow,
// whatever 32-bit Start and Count the window hands over.
std::int64_t LastNumber(const TNameRule &Rule);
std::string MakeNumberText(const TNameRule &Rule, std::int64_t Number);
std::string MakeNewFileName(const TNameRule &Rule, std::int64_t Number,
                            const std::string &SourcePath);
// The width that numbers are padded to (the last number's), worked out once for a whole list.
std::size_t NumberWidth(const TNameRule &Rule);
// MakeNewFileName appended to out: a list's names cost no more than their own bytes.
void AppendNewFileName(std::string &out, const TNameRule &Rule, std::int64_t Number,
                       std::string_view SourcePath, std::size_t Width);
std::string MakePreviewText(const TNameRule &Rule);
