// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/NameRule.h"

#include "core/AsciiCase.h"

#include <charconv>

namespace {

// The extension starts at the last "." of the path, unless a "/" comes after it.
std::string_view sourceExtension(std::string_view SourcePath)
{
    // Scans back from the end: "/a.b/c" stops at the slash with no extension, and "x.JPG" gives
    // ".JPG", its dot included.
    for (auto at = SourcePath.size(); at-- > 0;) {
        if (SourcePath[at] == '/')
            break;
        if (SourcePath[at] == '.')
            return SourcePath.substr(at);
    }
    return {};
}

// Zeros go in front of the whole text, a minus sign included, as they always did.
void appendNumberText(std::string &out, std::int64_t Number, std::size_t Width)
{
    // Twenty-four bytes hold any 64-bit number with its sign; padding goes before the sign, so -5
    // at width 3 becomes "0-5".
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, Number).ptr;
    const auto size = std::size_t(end - digits);
    if (size < Width)
        out.append(Width - size, '0');
    out.append(digits, size);
}

} // namespace

std::int64_t LastNumber(const TNameRule &Rule)
{
    // With Start 1 and Count 0 this is 0.
    return std::int64_t(Rule.Start) + Rule.Count - 1;
}

std::size_t NumberWidth(const TNameRule &Rule)
{
    // Start 8 and Count 5 end at 12, width 2, so 8 is written "08".
    return std::to_string(LastNumber(Rule)).size();
}

std::string MakeNumberText(const TNameRule &Rule, std::int64_t Number)
{
    std::string text;
    appendNumberText(text, Number, NumberWidth(Rule));
    return text;
}

void AppendNewFileName(std::string &out, const TNameRule &Rule, std::int64_t Number,
                       std::string_view SourcePath, std::size_t Width)
{
    out += Rule.Prefix;
    appendNumberText(out, Number, Width);
    // A custom extension is added after a dot as it stands; a source extension keeps its dot and
    // has its ASCII letters lowered, and a source with none gives a name without one.
    if (Rule.ExtensionKind != ekSource) {
        out += '.';
        out += Rule.CustomExt;
        return;
    }
    for (const char c : sourceExtension(SourcePath))
        out += asciiLower(c);
}

std::string MakeNewFileName(const TNameRule &Rule, std::int64_t Number,
                            const std::string &SourcePath)
{
    std::string name;
    AppendNewFileName(name, Rule, Number, SourcePath, NumberWidth(Rule));
    return name;
}

std::string MakePreviewText(const TNameRule &Rule)
{
    // The last number needs no padding: it sets the width itself.
    return Rule.Prefix + MakeNumberText(Rule, Rule.Start) + "\r\r" + Rule.Prefix +
           std::to_string(LastNumber(Rule));
}
