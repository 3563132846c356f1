// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/NameRule.h"

#include "support/CaseName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Bounds used below to reach both ends of the 32-bit Start and Count.
constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();
constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();

// Builds a rule from the start, count and prefix; every other field keeps its default.
TNameRule rule(std::int32_t start, std::int32_t count, std::string prefix = {})
{
    TNameRule r;
    r.Prefix = std::move(prefix);
    r.Start = start;
    r.Count = count;
    return r;
}

// One formatting case: the rule's start and count fix the width, and number is the value formatted
// under it.
struct PadsToTheWidthOfTheLastNumberCase
{
    const char *name;
    std::int32_t start, count;
    // 64-bit, so values past the 32-bit range can be formatted too.
    std::int64_t number;
    const char *expected;
};

// Width is that of the last number, start + count - 1, minus sign included. Start 45, count 60
// ends at 104, three digits, so 45 becomes "045". Start 0, count 0 ends at -1, two characters, so
// 0 becomes "00". Start -5, count 1000 ends at 994, so "-5" becomes "0-5".
const PadsToTheWidthOfTheLastNumberCase PadsToTheWidthOfTheLastNumberCases[] = {
    {.name = "single digit, first", .start = 1, .count = 9, .number = 1, .expected = "1"},
    {.name = "single digit, last", .start = 1, .count = 9, .number = 9, .expected = "9"},
    {.name = "two digits, first", .start = 1, .count = 10, .number = 1, .expected = "01"},
    {.name = "two digits, last", .start = 1, .count = 10, .number = 10, .expected = "10"},
    {.name = "three digits, first", .start = 45, .count = 60, .number = 45, .expected = "045"},
    {.name = "three digits, below a hundred",
     .start = 45,
     .count = 60,
     .number = 99,
     .expected = "099"},
    {.name = "three digits, last", .start = 45, .count = 60, .number = 104, .expected = "104"},
    {.name = "four digits", .start = 1, .count = 1000, .number = 1, .expected = "0001"},
    {.name = "four digits, last", .start = 1, .count = 1000, .number = 1000, .expected = "1000"},
    {.name = "zero", .start = 0, .count = 1, .number = 0, .expected = "0"},
    {.name = "no upper bound", .start = 9000, .count = 5, .number = 9004, .expected = "9004"},
    {.name = "minus sign counts in the width",
     .start = 0,
     .count = 0,
     .number = 0,
     .expected = "00"},
    {.name = "negative start, no padding needed",
     .start = -5,
     .count = 3,
     .number = -5,
     .expected = "-5"},
    {.name = "zeros go before the minus sign",
     .start = -5,
     .count = 1000,
     .number = -5,
     .expected = "0-5"},
    {.name = "a number wider than the last one is not cut",
     .start = 1,
     .count = 10,
     .number = 12345,
     .expected = "12345"},
};

// Empty fixture; each instance takes its case from the table above.
class PadsToTheWidthOfTheLastNumber
    : public ::testing::Test,
      public ::testing::WithParamInterface<PadsToTheWidthOfTheLastNumberCase>
{
};

TEST_P(PadsToTheWidthOfTheLastNumber, Case)
{
    const PadsToTheWidthOfTheLastNumberCase &c = GetParam();
    // Only Start and Count are set, so no prefix or extension enters the text.
    EXPECT_EQ(MakeNumberText(rule(c.start, c.count), c.number), c.expected);
}

INSTANTIATE_TEST_SUITE_P(MakeNumberText, PadsToTheWidthOfTheLastNumber,
                         ::testing::ValuesIn(PadsToTheWidthOfTheLastNumberCases),
                         CaseName<PadsToTheWidthOfTheLastNumberCase>);

// Start and Count are 32-bit, and their sum may leave the 32-bit range: the rule computes
// in 64 bits, so the last number and the width stay exact at every extreme.
struct ExtremesOf32BitStartAndCountDoNotOverflowCase
{
    const char *name;
    std::int32_t start, count;
    // start + count - 1, exact in 64 bits.
    std::int64_t lastNumber;
    // The start formatted at the width of lastNumber.
    const char *firstText;
    // The first and last stems joined by "\r\r".
    const char *preview;
};

// Worked values: int32Max + int32Max - 1 = 4294967293. 9999 + 2147483646 = 2147493645, ten digits,
// so 9999 gets six zeros. int32Min + int32Max - 1 = -2, narrower than the start, which stays
// whole. int32Min with count 0 gives -2147483649, below the 32-bit range. Count int32Min from 9999
// gives -2147473650, eleven characters, so 9999 gets seven zeros.
const ExtremesOf32BitStartAndCountDoNotOverflowCase
    ExtremesOf32BitStartAndCountDoNotOverflowCases[] = {
        {.name = "largest start and count",
         .start = int32Max,
         .count = int32Max,
         .lastNumber = 4294967293LL,
         .firstText = "2147483647",
         .preview = "2147483647\r\r4294967293"},
        {.name = "field's highest start, largest count",
         .start = 9999,
         .count = int32Max,
         .lastNumber = 2147493645LL,
         .firstText = "0000009999",
         .preview = "0000009999\r\r2147493645"},
        {.name = "field's lowest start, largest count",
         .start = -999,
         .count = int32Max,
         .lastNumber = 2147482647LL,
         .firstText = "000000-999",
         .preview = "000000-999\r\r2147482647"},
        {.name = "smallest start, largest count",
         .start = int32Min,
         .count = int32Max,
         .lastNumber = -2,
         .firstText = "-2147483648",
         .preview = "-2147483648\r\r-2"},
        {.name = "smallest start, empty list",
         .start = int32Min,
         .count = 0,
         .lastNumber = -2147483649LL,
         .firstText = "-2147483648",
         .preview = "-2147483648\r\r-2147483649"},
        {.name = "largest start, one file",
         .start = int32Max,
         .count = 1,
         .lastNumber = int32Max,
         .firstText = "2147483647",
         .preview = "2147483647\r\r2147483647"},
        {.name = "negative count",
         .start = 9999,
         .count = int32Min,
         .lastNumber = -2147473650LL,
         .firstText = "00000009999",
         .preview = "00000009999\r\r-2147473650"},
};

class ExtremesOf32BitStartAndCountDoNotOverflow
    : public ::testing::Test,
      public ::testing::WithParamInterface<ExtremesOf32BitStartAndCountDoNotOverflowCase>
{
};

TEST_P(ExtremesOf32BitStartAndCountDoNotOverflow, Case)
{
    const ExtremesOf32BitStartAndCountDoNotOverflowCase &c = GetParam();
    const auto r = rule(c.start, c.count);
    EXPECT_EQ(LastNumber(r), c.lastNumber);
    EXPECT_EQ(MakeNumberText(r, r.Start), c.firstText);
    EXPECT_EQ(MakePreviewText(r), c.preview);
    // Every instance also checks one fixed widest rule. 2·int32Max - 1 formats exactly, and
    // int32Max + 5 = 2147483652 still makes a name, with its extension lower-cased.
    const auto wide = rule(int32Max, int32Max);
    EXPECT_EQ(MakeNumberText(wide, std::int64_t(int32Max) + int32Max - 1), "4294967293");
    EXPECT_EQ(MakeNewFileName(wide, std::int64_t(int32Max) + 5, "/a/b.TXT"), "2147483652.txt");
}

INSTANTIATE_TEST_SUITE_P(NameRule, ExtremesOf32BitStartAndCountDoNotOverflow,
                         ::testing::ValuesIn(ExtremesOf32BitStartAndCountDoNotOverflowCases),
                         CaseName<ExtremesOf32BitStartAndCountDoNotOverflowCase>);

struct BuildsPrefixNumberAndExtensionCase
{
    const char *name;
    std::int32_t count;
    std::int64_t number;
    // ekSource takes the source's extension; ekCustom takes customExt.
    TExtensionKind kind;
    std::string customExt;
    std::string sourcePath;
    std::string expected;
};

// All cases use rule(45, count, "Summer_"). Count 20 ends at 64, two digits, so 45 stays "45";
// count 60 ends at 104, so 46 becomes "046". A source extension is everything after the last dot
// of the file name alone, with only A-Z lowered. A custom one follows a dot exactly as typed, even
// when empty.
const BuildsPrefixNumberAndExtensionCase BuildsPrefixNumberAndExtensionCases[] = {
    {.name = "extension lower-cased",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/photos/DSC_0001.JPG",
     .expected = "Summer_45.jpg"},
    {.name = "no dot, no extension",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/photos/README",
     .expected = "Summer_45"},
    {.name = "a dot in a folder name only",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/photos.old/file",
     .expected = "Summer_45"},
    {.name = "last dot wins",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/archive.tar.GZ",
     .expected = "Summer_45.gz"},
    {.name = "a leading dot is all extension",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/.profile",
     .expected = "Summer_45.profile"},
    {.name = "a trailing dot stays",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/name.",
     .expected = "Summer_45."},
    {.name = "a bare name without folder",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "File.Txt",
     .expected = "Summer_45.txt"},
    {.name = "only A-Z are lower-cased",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/f.J\xd0\xa4G",
     .expected = "Summer_45.j\xd0\xa4g"},
    {.name = "Cyrillic capitals keep their case",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/f.\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e",
     .expected = "Summer_45.\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e"},
    {.name = "invalid UTF-8 passes untouched",
     .count = 20,
     .number = 45,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/\xff\xfe.A\xff",
     .expected = "Summer_45.a\xff"},
    {.name = "custom extension as typed",
     .count = 20,
     .number = 45,
     .kind = ekCustom,
     .customExt = "JPG",
     .sourcePath = "/p/x.png",
     .expected = "Summer_45.JPG"},
    {.name = "empty custom extension leaves the dot",
     .count = 20,
     .number = 45,
     .kind = ekCustom,
     .customExt = "",
     .sourcePath = "/p/x.png",
     .expected = "Summer_45."},
    {.name = "custom extension of raw bytes",
     .count = 20,
     .number = 45,
     .kind = ekCustom,
     .customExt = "\xff",
     .sourcePath = "/p/x",
     .expected = "Summer_45.\xff"},
    {.name = "next number",
     .count = 20,
     .number = 46,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/README",
     .expected = "Summer_46"},
    {.name = "width of a longer list",
     .count = 60,
     .number = 46,
     .kind = ekSource,
     .customExt = "",
     .sourcePath = "/p/README",
     .expected = "Summer_046"},
};

class BuildsPrefixNumberAndExtension
    : public ::testing::Test,
      public ::testing::WithParamInterface<BuildsPrefixNumberAndExtensionCase>
{
};

TEST_P(BuildsPrefixNumberAndExtension, Case)
{
    const BuildsPrefixNumberAndExtensionCase &c = GetParam();
    // The start is fixed at 45; the number tested is passed separately and need not be the start.
    auto r = rule(45, c.count, "Summer_");
    r.ExtensionKind = c.kind;
    r.CustomExt = c.customExt;
    EXPECT_EQ(MakeNewFileName(r, c.number, c.sourcePath), c.expected);
}

INSTANTIATE_TEST_SUITE_P(MakeNewFileName, BuildsPrefixNumberAndExtension,
                         ::testing::ValuesIn(BuildsPrefixNumberAndExtensionCases),
                         CaseName<BuildsPrefixNumberAndExtensionCase>);

struct ShowsFirstAndLastStemWithoutExtensionCase
{
    const char *name;
    std::int32_t start, count;
    std::string prefix;
    std::string expected;
};

// Count 0 from 1 ends at 0, and from 0 it ends at -1, so 0 is padded to "00". Count 3 from -5 ends
// at -3. Count 1000 from -5 ends at 994, so the start shows as "0-5". The prefix appears on both
// stems.
const ShowsFirstAndLastStemWithoutExtensionCase ShowsFirstAndLastStemWithoutExtensionCases[] = {
    {.name = "empty list from one", .start = 1, .count = 0, .prefix = "", .expected = "1\r\r0"},
    {.name = "empty list from zero: width of -1",
     .start = 0,
     .count = 0,
     .prefix = "",
     .expected = "00\r\r-1"},
    {.name = "negative start", .start = -5, .count = 3, .prefix = "", .expected = "-5\r\r-3"},
    {.name = "negative start padded",
     .start = -5,
     .count = 1000,
     .prefix = "",
     .expected = "0-5\r\r994"},
    {.name = "prefix on both lines",
     .start = 45,
     .count = 60,
     .prefix = "Summer_",
     .expected = "Summer_045\r\rSummer_104"},
    {.name = "prefix of raw bytes",
     .start = 1,
     .count = 1,
     .prefix = "\xff",
     .expected = "\xff"
                 "1\r\r\xff"
                 "1"},
};

class ShowsFirstAndLastStemWithoutExtension
    : public ::testing::Test,
      public ::testing::WithParamInterface<ShowsFirstAndLastStemWithoutExtensionCase>
{
};

TEST_P(ShowsFirstAndLastStemWithoutExtension, Case)
{
    const ShowsFirstAndLastStemWithoutExtensionCase &c = GetParam();
    EXPECT_EQ(MakePreviewText(rule(c.start, c.count, c.prefix)), c.expected);
    // A custom extension does not show in the preview: rule 1 to 10 with prefix "a" gives "a01"
    // and "a10".
    auto custom = rule(1, 10, "a");
    custom.ExtensionKind = ekCustom;
    custom.CustomExt = "jpg";
    EXPECT_EQ(MakePreviewText(custom), "a01\r\ra10");
}

INSTANTIATE_TEST_SUITE_P(MakePreviewText, ShowsFirstAndLastStemWithoutExtension,
                         ::testing::ValuesIn(ShowsFirstAndLastStemWithoutExtensionCases),
                         CaseName<ShowsFirstAndLastStemWithoutExtensionCase>);

} // namespace
