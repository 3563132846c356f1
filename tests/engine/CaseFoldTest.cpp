// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/CaseFold.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Each row gives two strings and whether FoldCase should give them the same key; name labels the
// row.
struct FoldsNamesThatDifferOnlyInCaseAlikeCase
{
    const char *name;
    std::string a, b;
    bool same;
};

// Letters fold in both directions within one string. A byte that is not valid UTF-8 is compared as
// itself while the letters around it still fold. So the fourth row matches only through its
// trailing letter, and the last row differs because its two invalid bytes differ.
const FoldsNamesThatDifferOnlyInCaseAlikeCase FoldsNamesThatDifferOnlyInCaseAlikeCases[] = {
    {.name = "ASCII", .a = "Img.JPG", .b = "iMG.jpg", .same = true},
    {.name = "Cyrillic",
     .a = "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe",
     .b = "\xd1\x84\xd0\x9e\xd0\xa2\xd0\x9e",
     .same = true},
    {.name = "different letters", .a = "a1", .b = "a2", .same = false},
    {.name = "invalid bytes compare as bytes",
     .a = "\xff"
          "a",
     .b = "\xff"
          "A",
     .same = true},
    {.name = "invalid bytes differ", .a = "\xfe", .b = "\xff", .same = false},
};

class FoldsNamesThatDifferOnlyInCaseAlike
    : public ::testing::Test,
      public ::testing::WithParamInterface<FoldsNamesThatDifferOnlyInCaseAlikeCase>
{
};

TEST_P(FoldsNamesThatDifferOnlyInCaseAlike, Case)
{
    const FoldsNamesThatDifferOnlyInCaseAlikeCase &c = GetParam();
    // Only whether the two keys are equal is checked, never their spelling, so FoldCase is free to
    // fold toward either case.
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same);
}

INSTANTIATE_TEST_SUITE_P(CaseFold, FoldsNamesThatDifferOnlyInCaseAlike,
                         ::testing::ValuesIn(FoldsNamesThatDifferOnlyInCaseAlikeCases),
                         CaseName<FoldsNamesThatDifferOnlyInCaseAlikeCase>);

struct SwapCaseSwapsEveryLetterCase
{
    const char *name;
    std::string input, expected;
};

// Letters swap and anything else stays byte for byte. In the truncated row the letter still swaps,
// "a" to "A", and the lone lead byte \xd0 after it is kept as is; the invalid row likewise keeps
// \xff and \xc0\xaf around the swapped letter.
const SwapCaseSwapsEveryLetterCase SwapCaseSwapsEveryLetterCases[] = {
    {.name = "ASCII", .input = "Img.JPG", .expected = "iMG.jpg"},
    {.name = "no letters", .input = "123-4.5", .expected = "123-4.5"},
    {.name = "Cyrillic", .input = "\xd0\xa4\xd1\x84", .expected = "\xd1\x84\xd0\xa4"},
    {.name = "invalid UTF-8 kept",
     .input = "\xff"
              "a\xc0\xaf",
     .expected = "\xff"
                 "A\xc0\xaf"},
    {.name = "truncated sequence kept", .input = "a\xd0", .expected = "A\xd0"},
};

class SwapCaseSwapsEveryLetter : public ::testing::Test,
                                 public ::testing::WithParamInterface<SwapCaseSwapsEveryLetterCase>
{
};

TEST_P(SwapCaseSwapsEveryLetter, Case)
{
    const SwapCaseSwapsEveryLetterCase &c = GetParam();
    // Unlike the fold rows, these check the exact output string, so a swap that touched an invalid
    // byte would fail here.
    EXPECT_EQ(SwapCase(c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CaseFold, SwapCaseSwapsEveryLetter,
                         ::testing::ValuesIn(SwapCaseSwapsEveryLetterCases),
                         CaseName<SwapCaseSwapsEveryLetterCase>);

} // namespace
