// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CaseFold.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFold, FoldsNamesThatDifferOnlyInCaseAlike)
{
    struct Case
    {
        const char *name;
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"ASCII", "Img.JPG", "iMG.jpg", true},
        {"Cyrillic", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", "\xd1\x84\xd0\x9e\xd0\xa2\xd0\x9e", true},
        {"different letters", "a1", "a2", false},
        {"invalid bytes compare as bytes",
         "\xff"
         "a",
         "\xff"
         "A",
         true},
        {"invalid bytes differ", "\xfe", "\xff", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same);
    }
}

TEST(CaseFold, SwapCaseSwapsEveryLetter)
{
    struct Case
    {
        const char *name;
        std::string input, expected;
    };
    const Case cases[] = {
        {"ASCII", "Img.JPG", "iMG.jpg"},
        {"no letters", "123-4.5", "123-4.5"},
        {"Cyrillic", "\xd0\xa4\xd1\x84", "\xd1\x84\xd0\xa4"},
        {"invalid UTF-8 kept",
         "\xff"
         "a\xc0\xaf",
         "\xff"
         "A\xc0\xaf"},
        {"truncated sequence kept", "a\xd0", "A\xd0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SwapCase(c.input), c.expected);
    }
}

} // namespace
