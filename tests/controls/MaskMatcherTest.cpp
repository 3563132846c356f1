// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MaskMatcher.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskMatcher, CountsThePiecesThatMatchAName)
{
    struct Case
    {
        const char *name;
        const char *mask;
        std::string file;
        int expected;
    };
    const Case cases[] = {
        {"star dot star matches a name with an extension", "*.*", "a.txt", 1},
        {"star dot star matches a name without a dot", "*.*", "README", 1},
        {"lone star matches everything", "*", "a.b.c", 1},
        {"extension without regard to case", "*.JPG", "photo.jpg", 1},
        {"upper-case name, lower-case mask", "*.jpg", "PHOTO.JPG", 1},
        {"other extension", "*.jpg", "photo.jpeg", 0},
        {"whole name must match", "*.jp", "photo.jpg", 0},
        {"question mark is exactly one character", "img?.png", "img1.png", 1},
        {"question mark needs a character", "img?.png", "img.png", 0},
        {"question mark takes only one", "img?.png", "img12.png", 0},
        {"dot-star tail also matches without the dot", "readme.*", "README", 1},
        {"dot-star tail with an extension", "readme.*", "readme.md", 1},
        {"dot-star tail after a question mark", "?.*", "a", 1},
        {"dot-star alone needs the dot", ".*", "a.txt", 0},
        {"dot-star alone, name without a dot", ".*", "README", 0},
        {"dot-star alone matches a name that starts with the dot", ".*", ".profile", 1},
        {"star in the middle", "a*z.txt", "abcz.txt", 1},
        {"star needs the rest to match", "a*z.txt", "abcy.txt", 0},
        {"brackets are literal", "[ab].txt", "a.txt", 0},
        {"brackets match themselves", "[ab].txt", "[AB].txt", 1},
        {"backslash is literal", "a\\*.txt", "a\\b.txt", 1},
        {"empty mask matches nothing", "", "a.txt", 0},
        {"empty pieces match nothing", ";;", "a.txt", 0},
        {"trailing separator adds nothing", "*.txt;", "a.txt", 1},
        {"two pieces each naming an extension", "*.c;*.h", "main.h", 1},
        {"two pieces both matching", "*.txt;a*", "a.txt", 2},
        {"the same piece twice", "*.*;*.*", "a", 2},
        {"blanks are part of the piece", " *.txt", "a.txt", 0},
        {"Cyrillic without regard to case", "*.ЖПГ", "фото.жпг", 1},
        {"Cyrillic question mark", "?ото.*", "Фото.jpg", 1},
        {"Cyrillic name, ASCII mask", "*.TXT", "отчёт.txt", 1},
        {"Cyrillic mask, ASCII name", "ф*", "f.txt", 0},
        {"a name that is not UTF-8 still matches", "*.txt", "caf\xe9.txt", 1},
        {"a character outside the BMP is one character", "?.txt", "\xf0\x9f\x98\x80.txt", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskMatcher(QString::fromUtf8(c.mask)).matchCount(c.file), c.expected);
    }
}

} // namespace
