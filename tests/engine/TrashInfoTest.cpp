// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trash/TrashInfo.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Fields are set as a caller would read them: tm_year counts from 1900 and tm_mon from 0, so
// (2004, 8, ...) stores 104 and 7; the weekday, day of year and DST flag stay zero and nothing
// normalises the struct.
std::tm localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// One row of the percent-encoding table: the raw path and the text expected for it.
struct PercentEncodePathCase
{
    const char *name;
    std::string path;
    std::string expected;
};

// Slashes and unreserved marks stay, and every other byte becomes %XX in upper-case hex, one byte
// at a time whether or not the bytes form valid UTF-8; the control row is built with an explicit
// length of 7 so that its NUL byte is part of the path.
const PercentEncodePathCase PercentEncodePathCases[] = {
    {.name = "plain", .path = "/home/u/photo_01.JPG", .expected = "/home/u/photo_01.JPG"},
    {.name = "unreserved marks stay", .path = "/a/-_.!~*'()", .expected = "/a/-_.!~*'()"},
    {.name = "space and percent", .path = "/a/100% b", .expected = "/a/100%25%20b"},
    {.name = "reserved characters",
     .path = "/a/;?:@&=+$,#",
     .expected = "/a/%3B%3F%3A%40%26%3D%2B%24%2C%23"},
    {.name = "UTF-8 bytes", .path = "/a/\xd1\x84.jpg", .expected = "/a/%D1%84.jpg"},
    {.name = "bytes that are not UTF-8", .path = "/a/caf\xe9\xff", .expected = "/a/caf%E9%FF"},
    {.name = "control characters",
     .path = std::string("/a/\n\t\0b", 7),
     .expected = "/a/%0A%09%00b"},
    {.name = "relative", .path = "foo/bar/meow.bow-wow", .expected = "foo/bar/meow.bow-wow"},
};

// Fixture for the percent-encoding rows; it only carries the parameter.
class PercentEncodePathTest : public ::testing::Test,
                              public ::testing::WithParamInterface<PercentEncodePathCase>
{
};

TEST_P(PercentEncodePathTest, Case)
{
    const PercentEncodePathCase &c = GetParam();
    // Each row goes through PercentEncodePath alone, with no info text around it.
    EXPECT_EQ(PercentEncodePath(c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TrashInfo, PercentEncodePathTest,
                         ::testing::ValuesIn(PercentEncodePathCases),
                         CaseName<PercentEncodePathCase>);

TEST(TrashInfo, DeletionDateIsLocalTimeWithFixedWidths)
{
    // Each field is padded to a fixed width: month 1 and day 2 give "01" and "02", and midnight
    // gives "00:00:00".
    EXPECT_EQ(TrashDeletionDate(localTime(2004, 8, 31, 22, 32, 8)), "2004-08-31T22:32:08");
    EXPECT_EQ(TrashDeletionDate(localTime(2026, 1, 2, 3, 4, 5)), "2026-01-02T03:04:05");
    EXPECT_EQ(TrashDeletionDate(localTime(1999, 12, 31, 0, 0, 0)), "1999-12-31T00:00:00");
}

// A row for TrashOriginalLocation; an empty topdir stands for the home trash, whose entries keep
// absolute paths.
struct OriginalLocationCase
{
    const char *name;
    std::string path;
    std::string topdir;
    std::string expected;
};

// A path below topdir becomes relative, whether or not topdir ends in a slash, and topdir "/" just
// drops the leading slash; the prefix must end at a folder boundary, so "/media/sdb" under
// "/media/sd" stays absolute, like a path elsewhere.
const OriginalLocationCase OriginalLocationCases[] = {
    {.name = "home trash: absolute",
     .path = "/home/u/a.jpg",
     .topdir = "",
     .expected = "/home/u/a.jpg"},
    {.name = "below the top folder: relative",
     .path = "/media/sd/foo/bar",
     .topdir = "/media/sd",
     .expected = "foo/bar"},
    {.name = "top folder with a trailing slash",
     .path = "/media/sd/foo",
     .topdir = "/media/sd/",
     .expected = "foo"},
    {.name = "the root volume", .path = "/srv/a.jpg", .topdir = "/", .expected = "srv/a.jpg"},
    {.name = "a sibling that shares the prefix",
     .path = "/media/sdb/a",
     .topdir = "/media/sd",
     .expected = "/media/sdb/a"},
    {.name = "outside the top folder",
     .path = "/elsewhere/a",
     .topdir = "/media/sd",
     .expected = "/elsewhere/a"},
};

class OriginalLocation : public ::testing::Test,
                         public ::testing::WithParamInterface<OriginalLocationCase>
{
};

TEST_P(OriginalLocation, Case)
{
    const OriginalLocationCase &c = GetParam();
    EXPECT_EQ(TrashOriginalLocation(c.path, c.topdir), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TrashInfo, OriginalLocation, ::testing::ValuesIn(OriginalLocationCases),
                         CaseName<OriginalLocationCase>);

// The freedesktop.org example entry, a file trashed from below a top folder. The published
// example writes its date as 20040831T22:32:08, against the YYYY-MM-DDThh:mm:ss format its
// own text prescribes and that file managers read; the prescribed form is written.
TEST(TrashInfo, InfoTextMatchesTheFreedesktopExample)
{
    // The relative location from TrashOriginalLocation is passed straight to TrashInfoText, which
    // writes the header, Path and DeletionDate lines, each ending in a newline.
    const auto location = TrashOriginalLocation("/media/sd/foo/bar/meow.bow-wow", "/media/sd");
    EXPECT_EQ(TrashInfoText(location, localTime(2004, 8, 31, 22, 32, 8)),
              "[Trash Info]\n"
              "Path=foo/bar/meow.bow-wow\n"
              "DeletionDate=2004-08-31T22:32:08\n");
}

TEST(TrashInfo, InfoTextEncodesThePath)
{
    // An absolute home-trash path is encoded inside the text: the byte E9 becomes %E9 and the
    // space becomes %20.
    EXPECT_EQ(TrashInfoText("/home/u/caf\xe9 1.jpg", localTime(2026, 3, 4, 5, 6, 7)),
              "[Trash Info]\n"
              "Path=/home/u/caf%E9%201.jpg\n"
              "DeletionDate=2026-03-04T05:06:07\n");
}

// A row for TrashEntryName: attempt counts the tries for one name, and noise is used only once the
// numbered tries are spent.
struct EntryNameSequenceCase
{
    const char *name;
    std::string original;
    unsigned attempt;
    std::uint64_t noise;
    std::string expected;
};

// Attempt 0 gives the name itself, and attempt n up to TrashNumberedAttempts - 1 puts n + 1 before
// the last extension, so ".16" on the last numbered try makes TrashNumberedAttempts 16; later
// tries put noise as sixteen zero-padded lower-case hex digits. A leading dot, a trailing dot or a
// tail of 17 characters is not treated as an extension.
const EntryNameSequenceCase EntryNameSequenceCases[] = {
    {.name = "first try: the name itself",
     .original = "photo.jpg",
     .attempt = 0,
     .noise = 7,
     .expected = "photo.jpg"},
    {.name = "then numbered before the extension",
     .original = "photo.jpg",
     .attempt = 1,
     .noise = 7,
     .expected = "photo.2.jpg"},
    {.name = "next number",
     .original = "photo.jpg",
     .attempt = 2,
     .noise = 7,
     .expected = "photo.3.jpg"},
    {.name = "last numbered",
     .original = "photo.jpg",
     .attempt = TrashNumberedAttempts - 1,
     .noise = 7,
     .expected = "photo.16.jpg"},
    {.name = "then noise",
     .original = "photo.jpg",
     .attempt = TrashNumberedAttempts,
     .noise = 0xabc,
     .expected = "photo.0000000000000abc.jpg"},
    {.name = "only the last extension",
     .original = "a.tar.gz",
     .attempt = 1,
     .noise = 0,
     .expected = "a.tar.2.gz"},
    {.name = "no extension",
     .original = "README",
     .attempt = 1,
     .noise = 0,
     .expected = "README.2"},
    {.name = "a hidden name is no extension",
     .original = ".bashrc",
     .attempt = 1,
     .noise = 0,
     .expected = ".bashrc.2"},
    {.name = "a trailing dot is no extension",
     .original = "name.",
     .attempt = 1,
     .noise = 0,
     .expected = "name..2"},
    {.name = "a long tail is no extension",
     .original = "a.0123456789abcdefg",
     .attempt = 1,
     .noise = 0,
     .expected = "a.0123456789abcdefg.2"},
    {.name = "bytes that are not UTF-8",
     .original = "caf\xe9.jpg",
     .attempt = 1,
     .noise = 0,
     .expected = "caf\xe9.2.jpg"},
};

// Fixture for the entry-name rows.
class EntryNameSequence : public ::testing::Test,
                          public ::testing::WithParamInterface<EntryNameSequenceCase>
{
};

TEST_P(EntryNameSequence, Case)
{
    const EntryNameSequenceCase &c = GetParam();
    EXPECT_EQ(TrashEntryName(c.original, c.attempt, c.noise), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TrashInfo, EntryNameSequence, ::testing::ValuesIn(EntryNameSequenceCases),
                         CaseName<EntryNameSequenceCase>);

TEST(TrashInfo, EntryNamesAreDistinctAcrossAttempts)
{
    std::set<std::string> names;
    // Attempts 0 to 15 differ by their number and attempts 16 to 39 by their noise attempt * 7919,
    // which is different for each attempt, so all 40 names must differ.
    for (unsigned attempt = 0; attempt < 40; ++attempt)
        names.insert(TrashEntryName("photo.jpg", attempt, attempt * 7919));
    EXPECT_EQ(names.size(), 40u);
}

// The info file's name adds ".trashinfo", and a folder entry holds at most 255 bytes.
TEST(TrashInfo, LongNamesAreCutSoThatTheInfoFileFits)
{
    // A folder entry holds at most 255 bytes, and the info file adds the suffix: with the 10-byte
    // ".trashinfo" this leaves 245 bytes for the entry name.
    const std::size_t fits = 255 - TrashInfoSuffix.size();
    const std::string longName = std::string(300, 'a') + ".jpg";
    // On the first try, on a numbered try and on the first noise try, the stem is cut so that the
    // whole name, with its number or noise, fills exactly the bytes that fit and still ends in
    // ".jpg".
    for (unsigned attempt : {0u, 1u, TrashNumberedAttempts}) {
        SCOPED_TRACE(attempt);
        const auto name = TrashEntryName(longName, attempt, 1);
        EXPECT_EQ(name.size(), fits);
        EXPECT_TRUE(name.ends_with(".jpg"));
    }
    // The boundary: a name exactly as long as the limit is kept unchanged.
    EXPECT_EQ(TrashEntryName(std::string(fits, 'b'), 0, 0), std::string(fits, 'b'));
}

TEST(TrashInfo, LongNamesAreNotCutInsideAUtf8Character)
{
    // 130 two-byte sequences make 260 bytes; a cut at byte 245 would split the 123rd pair, so the
    // name must stop at 244.
    std::string cyrillic;
    for (int i = 0; i < 130; ++i)
        cyrillic += "\xd1\x84"; // 260 bytes
    const auto name = TrashEntryName(cyrillic, 0, 0);
    EXPECT_EQ(name.size(), 244u);
    EXPECT_EQ(name, cyrillic.substr(0, 244));
}

} // namespace
