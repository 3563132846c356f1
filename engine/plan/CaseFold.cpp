// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/CaseFold.h"

#include "core/AsciiCase.h"

#include <locale.h>
#include <optional>
#include <wctype.h>

namespace {

struct CodePoint
{
    // The code point and the number of bytes it took.
    char32_t value;
    std::size_t length;
};

// Decodes one well-formed UTF-8 sequence at the start of text; nothing for any other byte.
std::optional<CodePoint> decodeUtf8(std::string_view text)
{
    // Callers pass non-empty text only; byte(0) is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return CodePoint{lead, 1};
    // Lead bytes 0xc0, 0xc1 and above 0xf4 are refused here, and least below refuses other
    // overlong forms: "é" as c3 a9 gives 3, then (3 << 6) | 0x29 = 0xe9.
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, value = lead & 0x1f, least = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, value = lead & 0x0f, least = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, value = lead & 0x07, least = 0x10000;
    else
        return std::nullopt;
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3f);
    }
    // Values past Unicode's range and UTF-16 surrogates are not code points.
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return std::nullopt;
    return CodePoint{value, length};
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// Case mapping of the whole of Unicode, whatever locale the program runs in.
locale_t unicodeLocale()
{
    // Made once; when newlocale fails it is null, and toUpper and toLower then leave every
    // non-ASCII code point unchanged.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

char32_t toUpper(char32_t c)
{
    // ASCII is mapped without the locale.
    if (c < 0x80)
        return asciiUpper(c);
    const auto locale = unicodeLocale();
    return locale ? char32_t(towupper_l(wint_t(c), locale)) : c;
}

char32_t toLower(char32_t c)
{
    if (c < 0x80)
        return asciiLower(c);
    const auto locale = unicodeLocale();
    return locale ? char32_t(towlower_l(wint_t(c), locale)) : c;
}

template <typename Map> std::string mapCodePoints(std::string_view name, Map map)
{
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const auto point = decodeUtf8(name);
        // A byte that starts no valid sequence is copied alone and decoding resumes at the next
        // byte, so a stray 0xff passes through unchanged.
        if (!point) {
            out += name.front();
            name.remove_prefix(1);
            continue;
        }
        appendUtf8(out, map(point->value));
        name.remove_prefix(point->length);
    }
    return out;
}

} // namespace

std::string FoldCase(std::string_view name)
{
    return mapCodePoints(name, toUpper);
}

std::string SwapCase(std::string_view name)
{
    // A code point that upper-cases to something else was lower case and takes that; any other is
    // lowered, so "I" gives "i" and "m" gives "M".
    return mapCodePoints(name, [](char32_t c) {
        const char32_t upper = toUpper(c);
        return upper != c ? upper : toLower(c);
    });
}
