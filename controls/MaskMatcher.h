// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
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

private:
    struct Piece
    {
        std::u32string pattern;   // case-folded
        std::u32string undotted;  // pattern without its ".*" tail, when it has one
        std::string asciiPattern; // lower-cased, when the piece is plain ASCII
        std::string asciiUndotted;
        bool hasTail = false;
        bool ascii = false; // else it holds a literal that no plain ASCII name can match
        bool matchesAll = false;
    };

    static Piece compile(const QString &piece);
    // folded: the name's case-folded text, made on first need and kept for the other pieces.
    static bool matches(const Piece &piece, const std::string &name, std::u32string &folded);

    std::vector<Piece> m_pieces;
};
