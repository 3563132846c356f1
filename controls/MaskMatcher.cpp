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
    // Any byte with its high bit set makes the name non-ASCII, as every byte of a multibyte UTF-8
    // sequence has it. An empty name counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

template <typename Char> using Pattern = MaskMatcher::Pattern<Char>;

// Runs of stars leave no empty parts. For example, "*.txt" gives parts [".txt"] with opens false
// and closes true, and an empty text gives a starless pattern with no parts.
template <typename Char> Pattern<Char> cutAtStars(std::basic_string_view<Char> text)
{
    Pattern<Char> pattern;
    pattern.starless = text.find(Char('*')) == std::basic_string_view<Char>::npos;
    pattern.opens = text.empty() || text.front() != Char('*');
    pattern.closes = text.empty() || text.back() != Char('*');
    std::size_t from = 0;
    // Going one past the last star picks up the text after it; when the text ends in a star, that
    // final stretch is empty and adds nothing.
    while (from <= text.size()) {
        std::size_t star = text.find(Char('*'), from);
        if (star == std::basic_string_view<Char>::npos)
            star = text.size();
        if (star > from)
            pattern.parts.emplace_back(text.substr(from, star - from));
        from = star + 1;
    }
    return pattern;
}

// "?" stands for any one character.
template <typename Char, typename Fold>
bool partAt(const std::basic_string<Char> &part, std::basic_string_view<Char> text, std::size_t at,
            Fold fold)
{
    // The caller makes sure the part fits from at on. Only the text is folded, because the part
    // was folded or lowered when compiled.
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != Char('?') && part[i] != fold(text[at + i]))
            return false;
    }
    return true;
}

// Parts hold no star and each "?" one character, so the first place a part fits leaves the
// most room for those after it.
template <typename Char, typename Fold>
bool wildcardMatch(const Pattern<Char> &pattern, std::basic_string_view<Char> text, Fold fold)
{
    const auto &parts = pattern.parts;
    // Without stars, the name must have the part's length and match it element by element; with no
    // parts, only an empty name matches.
    if (pattern.starless)
        return parts.empty() ? text.empty()
                             : text.size() == parts[0].size() && partAt(parts[0], text, 0, fold);
    // The window from..to shrinks as the pinned parts are taken from each end; first and last
    // bound the parts still to place.
    std::size_t from = 0, to = text.size(), first = 0, last = parts.size();
    if (pattern.opens) {
        if (parts[0].size() > to || !partAt(parts[0], text, 0, fold))
            return false;
        from = parts[0].size();
        first = 1;
    }
    if (pattern.closes && last > first) {
        const auto &closing = parts.back();
        // The closing part must fit in what the opening one left. For "ab*ba" against "aba", 2
        // bytes remain to be placed in 1, so the name is rejected rather than letting the parts
        // overlap.
        if (closing.size() > to - from || !partAt(closing, text, to - closing.size(), fold))
            return false;
        to -= closing.size();
        --last;
    }
    // Each middle part takes its leftmost fit. For "*a*b*" against "xaybz", a is found at 1, then
    // b at 3, so the name matches.
    for (std::size_t i = first; i < last; ++i) {
        while (from + parts[i].size() <= to && !partAt(parts[i], text, from, fold))
            ++from;
        if (from + parts[i].size() > to)
            return false;
        from += parts[i].size();
    }
    return true;
}

bool onlyStars(std::u32string_view pattern)
{
    // An empty pattern is not match-all.
    return !pattern.empty() &&
           std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c == U'*'; });
}

std::u32string folded(const QString &text)
{
    // Qt's case folding can change a text's length, so "?" matches one folded code point of a
    // non-ASCII name.
    const QList<uint> ucs4 = text.toCaseFolded().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

std::string asciiLowered(std::u32string_view pattern)
{
    // Called only for ASCII pieces, so narrowing each code point to char loses nothing.
    std::string out(pattern.size(), '\0');
    std::transform(pattern.begin(), pattern.end(), out.begin(),
                   [](char32_t c) { return asciiLower(char(c)); });
    return out;
}

} // namespace

MaskMatcher::MaskMatcher(const QString &mask)
{
    // Empty pieces are skipped, so "" or ";;" yields no pieces and every name has a count of 0.
    // Pieces are not trimmed.
    for (const QString &piece : mask.split(u';')) {
        if (!piece.isEmpty())
            m_pieces.push_back(compile(piece));
    }
}

MaskMatcher::Piece MaskMatcher::compile(const QString &text)
{
    Piece piece;
    const std::u32string pattern = folded(text);
    std::u32string undotted;
    // The tail is checked on the raw text, but dropped from the folded pattern; a dot and a star
    // survive folding unchanged. Without a tail, undotted stays empty and is never used.
    piece.hasTail = text.endsWith(QLatin1String(".*"));
    if (piece.hasTail)
        undotted = pattern.substr(0, pattern.size() - 2);
    // This is true for "*", "**", "*.*" and similar pieces.
    piece.matchesAll = onlyStars(pattern) || (piece.hasTail && onlyStars(undotted));
    // Only a piece whose folded pattern is all ASCII gets the byte patterns, which are matched
    // against ASCII names.
    piece.ascii = std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c < 0x80; });
    piece.pattern = cutAtStars<char32_t>(pattern);
    piece.undotted = cutAtStars<char32_t>(undotted);
    if (piece.ascii) {
        piece.asciiPattern = cutAtStars<char>(asciiLowered(pattern));
        piece.asciiUndotted = cutAtStars<char>(asciiLowered(undotted));
    }
    return piece;
}

int MaskMatcher::matchCount(const std::string &name) const
{
    const bool ascii = isAscii(name);
    std::u32string folded;
    // The folded text is built only when both the name and the mask call for it.
    if (!ascii && needsFoldedText())
        folded = foldedText(name);
    return matchCount(name, ascii, folded);
}

int MaskMatcher::matchCount(std::string_view name, bool ascii, std::u32string_view folded) const
{
    int count = 0;
    // Each piece adds 0 or 1, so the count never exceeds pieceCount().
    for (const Piece &piece : m_pieces)
        count += matches(piece, name, ascii, folded);
    return count;
}

bool MaskMatcher::needsFoldedText() const
{
    // Match-all pieces never read the name, so a mask made only of them, or empty, needs no
    // folding.
    return std::any_of(m_pieces.begin(), m_pieces.end(),
                       [](const Piece &piece) { return !piece.matchesAll; });
}

bool MaskMatcher::listsEveryNameOnce() const
{
    // "*;*" has two match-all pieces, so each name is listed twice and this is false.
    return m_pieces.size() == 1 && m_pieces.front().matchesAll;
}

std::u32string MaskMatcher::foldedText(std::string_view name)
{
    // The name is decoded from bytes, then folded.
    return folded(decodedName(name));
}

bool MaskMatcher::matches(const Piece &piece, std::string_view name, bool ascii,
                          std::u32string_view foldedText)
{
    // Checked first, so a match-all piece needs neither the ASCII flag nor folded text.
    if (piece.matchesAll)
        return true;
    if (ascii) {
        // A non-ASCII piece cannot match a plain ASCII name, so it is refused without comparing.
        if (!piece.ascii)
            return false;
        return wildcardMatch<char>(piece.asciiPattern, name, asciiLower<char>) ||
               (piece.hasTail && wildcardMatch<char>(piece.asciiUndotted, name, asciiLower<char>));
    }
    const auto same = [](char32_t c) { return c; };
    // Pattern and text are both folded already, so they are compared as they are. A tail piece
    // also tries the pattern without its ".*".
    return wildcardMatch<char32_t>(piece.pattern, foldedText, same) ||
           (piece.hasTail && wildcardMatch<char32_t>(piece.undotted, foldedText, same));
}
