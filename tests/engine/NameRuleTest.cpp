// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NameRule.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();
constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();

TNameRule rule(std::int32_t start, std::int32_t count, std::string prefix = {})
{
    TNameRule r;
    r.Prefix = std::move(prefix);
    r.Start = start;
    r.Count = count;
    return r;
}

TEST(MakeNumberText, PadsToTheWidthOfTheLastNumber)
{
    struct Case
    {
        const char *name;
        std::int32_t start, count;
        std::int64_t number;
        const char *expected;
    };
    const Case cases[] = {
        {"single digit, first", 1, 9, 1, "1"},
        {"single digit, last", 1, 9, 9, "9"},
        {"two digits, first", 1, 10, 1, "01"},
        {"two digits, last", 1, 10, 10, "10"},
        {"three digits, first", 45, 60, 45, "045"},
        {"three digits, below a hundred", 45, 60, 99, "099"},
        {"three digits, last", 45, 60, 104, "104"},
        {"four digits", 1, 1000, 1, "0001"},
        {"four digits, last", 1, 1000, 1000, "1000"},
        {"zero", 0, 1, 0, "0"},
        {"no upper bound", 9000, 5, 9004, "9004"},
        {"minus sign counts in the width", 0, 0, 0, "00"},
        {"negative start, no padding needed", -5, 3, -5, "-5"},
        {"zeros go before the minus sign", -5, 1000, -5, "0-5"},
        {"a number wider than the last one is not cut", 1, 10, 12345, "12345"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeNumberText(rule(c.start, c.count), c.number), c.expected);
    }
}

// Start and Count are 32-bit, and their sum may leave the 32-bit range: the rule computes
// in 64 bits, so the last number and the width stay exact at every extreme.
TEST(NameRule, ExtremesOf32BitStartAndCountDoNotOverflow)
{
    struct Case
    {
        const char *name;
        std::int32_t start, count;
        std::int64_t lastNumber;
        const char *firstText;
        const char *preview;
    };
    const Case cases[] = {
        {"largest start and count", int32Max, int32Max, 4294967293LL, "2147483647",
         "2147483647\r\r4294967293"},
        {"field's highest start, largest count", 9999, int32Max, 2147493645LL, "0000009999",
         "0000009999\r\r2147493645"},
        {"field's lowest start, largest count", -999, int32Max, 2147482647LL, "000000-999",
         "000000-999\r\r2147482647"},
        {"smallest start, largest count", int32Min, int32Max, -2, "-2147483648",
         "-2147483648\r\r-2"},
        {"smallest start, empty list", int32Min, 0, -2147483649LL, "-2147483648",
         "-2147483648\r\r-2147483649"},
        {"largest start, one file", int32Max, 1, int32Max, "2147483647",
         "2147483647\r\r2147483647"},
        {"negative count", 9999, int32Min, -2147473650LL, "00000009999",
         "00000009999\r\r-2147473650"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = rule(c.start, c.count);
        EXPECT_EQ(LastNumber(r), c.lastNumber);
        EXPECT_EQ(MakeNumberText(r, r.Start), c.firstText);
        EXPECT_EQ(MakePreviewText(r), c.preview);
    }
    const auto wide = rule(int32Max, int32Max);
    EXPECT_EQ(MakeNumberText(wide, std::int64_t(int32Max) + int32Max - 1), "4294967293");
    EXPECT_EQ(MakeNewFileName(wide, std::int64_t(int32Max) + 5, "/a/b.TXT"), "2147483652.txt");
}

TEST(MakeNewFileName, BuildsPrefixNumberAndExtension)
{
    struct Case
    {
        const char *name;
        std::int32_t count;
        std::int64_t number;
        TExtensionKind kind;
        std::string customExt;
        std::string sourcePath;
        std::string expected;
    };
    const Case cases[] = {
        {"extension lower-cased", 20, 45, ekSource, "", "/photos/DSC_0001.JPG", "Summer_45.jpg"},
        {"no dot, no extension", 20, 45, ekSource, "", "/photos/README", "Summer_45"},
        {"a dot in a folder name only", 20, 45, ekSource, "", "/photos.old/file", "Summer_45"},
        {"last dot wins", 20, 45, ekSource, "", "/p/archive.tar.GZ", "Summer_45.gz"},
        {"a leading dot is all extension", 20, 45, ekSource, "", "/p/.profile",
         "Summer_45.profile"},
        {"a trailing dot stays", 20, 45, ekSource, "", "/p/name.", "Summer_45."},
        {"a bare name without folder", 20, 45, ekSource, "", "File.Txt", "Summer_45.txt"},
        {"only A-Z are lower-cased", 20, 45, ekSource, "", "/p/f.J\xd0\xa4G",
         "Summer_45.j\xd0\xa4g"},
        {"Cyrillic capitals keep their case", 20, 45, ekSource, "",
         "/p/f.\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e", "Summer_45.\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e"},
        {"invalid UTF-8 passes untouched", 20, 45, ekSource, "", "/p/\xff\xfe.A\xff",
         "Summer_45.a\xff"},
        {"custom extension as typed", 20, 45, ekCustom, "JPG", "/p/x.png", "Summer_45.JPG"},
        {"empty custom extension leaves the dot", 20, 45, ekCustom, "", "/p/x.png", "Summer_45."},
        {"custom extension of raw bytes", 20, 45, ekCustom, "\xff", "/p/x", "Summer_45.\xff"},
        {"next number", 20, 46, ekSource, "", "/p/README", "Summer_46"},
        {"width of a longer list", 60, 46, ekSource, "", "/p/README", "Summer_046"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = rule(45, c.count, "Summer_");
        r.ExtensionKind = c.kind;
        r.CustomExt = c.customExt;
        EXPECT_EQ(MakeNewFileName(r, c.number, c.sourcePath), c.expected);
    }
}

TEST(MakePreviewText, ShowsFirstAndLastStemWithoutExtension)
{
    struct Case
    {
        const char *name;
        std::int32_t start, count;
        std::string prefix;
        std::string expected;
    };
    const Case cases[] = {
        {"empty list from one", 1, 0, "", "1\r\r0"},
        {"empty list from zero: width of -1", 0, 0, "", "00\r\r-1"},
        {"negative start", -5, 3, "", "-5\r\r-3"},
        {"negative start padded", -5, 1000, "", "0-5\r\r994"},
        {"prefix on both lines", 45, 60, "Summer_", "Summer_045\r\rSummer_104"},
        {"prefix of raw bytes", 1, 1, "\xff",
         "\xff"
         "1\r\r\xff"
         "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakePreviewText(rule(c.start, c.count, c.prefix)), c.expected);
    }
    auto custom = rule(1, 10, "a");
    custom.ExtensionKind = ekCustom;
    custom.CustomExt = "jpg";
    EXPECT_EQ(MakePreviewText(custom), "a01\r\ra10");
}

} // namespace
