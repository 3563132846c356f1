// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MaskMatcher.h"

#include "controls/NameCollation.h"
#include "core/AsciiCase.h"

#include <algorithm>
#include <string_view>

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Iterative wildcard match: on a mismatch, let the last "*" swallow one more character.
template <typename Char, typename Fold>
bool wildcardMatch(std::basic_string_view<Char> pattern, std::basic_string_view<Char> text,
                   Fold fold)
{
    const auto none = std::basic_string_view<Char>::npos;
    std::size_t p = 0, t = 0, starP = none, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == Char('?') || pattern[p] == fold(text[t]))) {
            ++p;
            ++t;
        } else if (starP != none) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

bool onlyStars(std::u32string_view pattern)
{
    return !pattern.empty() &&
           std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c == U'*'; });
}

std::u32string folded(const QString &text)
{
    const QList<uint> ucs4 = text.toCaseFolded().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

std::string asciiLowered(std::u32string_view pattern)
{
    std::string out(pattern.size(), '\0');
    std::transform(pattern.begin(), pattern.end(), out.begin(),
                   [](char32_t c) { return asciiLower(char(c)); });
    return out;
}

} // namespace

MaskMatcher::MaskMatcher(const QString &mask)
{
    for (const QString &piece : mask.split(u';')) {
        if (!piece.isEmpty())
            m_pieces.push_back(compile(piece));
    }
}

MaskMatcher::Piece MaskMatcher::compile(const QString &text)
{
    Piece piece;
    piece.pattern = folded(text);
    piece.hasTail = text.endsWith(QLatin1String(".*"));
    if (piece.hasTail)
        piece.undotted = piece.pattern.substr(0, piece.pattern.size() - 2);
    piece.matchesAll = onlyStars(piece.pattern) || (piece.hasTail && onlyStars(piece.undotted));
    piece.ascii = std::all_of(piece.pattern.begin(), piece.pattern.end(),
                              [](char32_t c) { return c < 0x80; });
    if (piece.ascii) {
        piece.asciiPattern = asciiLowered(piece.pattern);
        piece.asciiUndotted = asciiLowered(piece.undotted);
    }
    return piece;
}

int MaskMatcher::matchCount(const std::string &name) const
{
    const bool ascii = isAscii(name);
    std::u32string folded;
    if (!ascii && needsFoldedText())
        folded = foldedText(name);
    return matchCount(name, ascii, folded);
}

int MaskMatcher::matchCount(std::string_view name, bool ascii, std::u32string_view folded) const
{
    int count = 0;
    for (const Piece &piece : m_pieces)
        count += matches(piece, name, ascii, folded);
    return count;
}

bool MaskMatcher::needsFoldedText() const
{
    return std::any_of(m_pieces.begin(), m_pieces.end(),
                       [](const Piece &piece) { return !piece.matchesAll; });
}

bool MaskMatcher::listsEveryNameOnce() const
{
    return m_pieces.size() == 1 && m_pieces.front().matchesAll;
}

std::u32string MaskMatcher::foldedText(std::string_view name)
{
    return folded(decodedName(name));
}

bool MaskMatcher::matches(const Piece &piece, std::string_view name, bool ascii,
                          std::u32string_view foldedText)
{
    if (piece.matchesAll)
        return true;
    if (ascii) {
        if (!piece.ascii)
            return false;
        return wildcardMatch<char>(piece.asciiPattern, name, asciiLower<char>) ||
               (piece.hasTail && wildcardMatch<char>(piece.asciiUndotted, name, asciiLower<char>));
    }
    const auto same = [](char32_t c) { return c; };
    return wildcardMatch<char32_t>(piece.pattern, foldedText, same) ||
           (piece.hasTail && wildcardMatch<char32_t>(piece.undotted, foldedText, same));
}
