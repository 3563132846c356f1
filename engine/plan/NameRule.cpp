// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/NameRule.h"

#include "core/AsciiCase.h"

namespace {

// The extension starts at the last "." of the path, unless a "/" comes after it.
std::string sourceExtension(const std::string &SourcePath)
{
    const auto at = SourcePath.find_last_of("./");
    if (at == std::string::npos || SourcePath[at] != '.')
        return {};
    return asciiLower(SourcePath.substr(at));
}

} // namespace

std::int64_t LastNumber(const TNameRule &Rule)
{
    return std::int64_t(Rule.Start) + Rule.Count - 1;
}

std::string MakeNumberText(const TNameRule &Rule, std::int64_t Number)
{
    const auto width = std::to_string(LastNumber(Rule)).size();
    auto text = std::to_string(Number);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::string MakeNewFileName(const TNameRule &Rule, std::int64_t Number,
                            const std::string &SourcePath)
{
    const auto extension =
        Rule.ExtensionKind == ekSource ? sourceExtension(SourcePath) : "." + Rule.CustomExt;
    return Rule.Prefix + MakeNumberText(Rule, Number) + extension;
}

std::string MakePreviewText(const TNameRule &Rule)
{
    return Rule.Prefix + MakeNumberText(Rule, Rule.Start) + "\r\r" + Rule.Prefix +
           std::to_string(LastNumber(Rule));
}
