// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// A file mask: pieces separated by ";", each matched against the whole name without regard to
// case. "*" is any run of characters, "?" exactly one, everything else literal. A piece ending
// in ".*" also matches names without that dot, so "*.*" matches every name. An empty piece
// matches nothing.
class MaskMatcher
{
public:
    explicit MaskMatcher(const QString &mask);

    // How many pieces match: a name that two pieces match is listed twice.
    int matchCount(const std::string &name) const;
    // As above, for a name known to be plain ASCII or not, with the case-folded text of a name
    // that is not (foldedText() of it), when a piece needs it.
    int matchCount(std::string_view name, bool ascii, std::u32string_view folded) const;
    // Whether some piece compares names that are not plain ASCII by their folded text.
    bool needsFoldedText() const;
    // Whether every name is listed once: one piece, which matches everything.
    bool listsEveryNameOnce() const;
    std::size_t pieceCount() const { return m_pieces.size(); }

    // The text a name that is not plain ASCII is compared by.
    static std::u32string foldedText(std::string_view name);

private:
    // A pattern cut at its stars, so that a name is matched part by part: the first part at its
    // start and the last at its end unless a star stands there, each other one where it first
    // fits after the one before.
    template <typename Char> struct Pattern
    {
        std::vector<std::basic_string<Char>> parts; // the text between stars, none empty
        bool opens = false;                         // no star before the first part
        bool closes = false;                        // no star after the last part
        bool starless = false;                      // the whole name is the one part (or empty)
    };

    struct Piece
    {
        Pattern<char32_t> pattern;  // case-folded
        Pattern<char32_t> undotted; // pattern without its ".*" tail, when it has one
        Pattern<char> asciiPattern; // lower-cased, when the piece is plain ASCII
        Pattern<char> asciiUndotted;
        bool hasTail = false;
        bool ascii = false; // else it holds a literal that no plain ASCII name can match
        bool matchesAll = false;
    };

    static Piece compile(const QString &piece);
    static bool matches(const Piece &piece, std::string_view name, bool ascii,
                        std::u32string_view folded);

    std::vector<Piece> m_pieces;
};
