// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TrashInfo.h"

#include <gtest/gtest.h>
#include <set>

namespace {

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

TEST(TrashInfo, HomeTrashPath)
{
    struct Case
    {
        const char *name;
        const char *xdgDataHome;
        const char *home;
        std::string expected;
    };
    const Case cases[] = {
        {"data home set", "/d/share", "/h", "/d/share/Trash"},
        {"data home with a trailing slash", "/d/share/", "/h", "/d/share/Trash"},
        {"data home unset", nullptr, "/h", "/h/.local/share/Trash"},
        {"data home empty", "", "/h", "/h/.local/share/Trash"},
        {"data home relative, so invalid", "share", "/h", "/h/.local/share/Trash"},
        {"home is the root", nullptr, "/", "/.local/share/Trash"},
        {"neither", nullptr, nullptr, ""},
        {"home relative", nullptr, "h", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HomeTrashPath(c.xdgDataHome, c.home), c.expected);
    }
}

TEST(TrashInfo, PercentEncodePath)
{
    struct Case
    {
        const char *name;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "/home/u/photo_01.JPG", "/home/u/photo_01.JPG"},
        {"unreserved marks stay", "/a/-_.!~*'()", "/a/-_.!~*'()"},
        {"space and percent", "/a/100% b", "/a/100%25%20b"},
        {"reserved characters", "/a/;?:@&=+$,#", "/a/%3B%3F%3A%40%26%3D%2B%24%2C%23"},
        {"UTF-8 bytes", "/a/\xd1\x84.jpg", "/a/%D1%84.jpg"},
        {"bytes that are not UTF-8", "/a/caf\xe9\xff", "/a/caf%E9%FF"},
        {"control characters", std::string("/a/\n\t\0b", 7), "/a/%0A%09%00b"},
        {"relative", "foo/bar/meow.bow-wow", "foo/bar/meow.bow-wow"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PercentEncodePath(c.path), c.expected);
    }
}

TEST(TrashInfo, DeletionDateIsLocalTimeWithFixedWidths)
{
    EXPECT_EQ(TrashDeletionDate(localTime(2004, 8, 31, 22, 32, 8)), "2004-08-31T22:32:08");
    EXPECT_EQ(TrashDeletionDate(localTime(2026, 1, 2, 3, 4, 5)), "2026-01-02T03:04:05");
    EXPECT_EQ(TrashDeletionDate(localTime(1999, 12, 31, 0, 0, 0)), "1999-12-31T00:00:00");
}

TEST(TrashInfo, OriginalLocation)
{
    struct Case
    {
        const char *name;
        std::string path;
        std::string topdir;
        std::string expected;
    };
    const Case cases[] = {
        {"home trash: absolute", "/home/u/a.jpg", "", "/home/u/a.jpg"},
        {"below the top folder: relative", "/media/sd/foo/bar", "/media/sd", "foo/bar"},
        {"top folder with a trailing slash", "/media/sd/foo", "/media/sd/", "foo"},
        {"the root volume", "/srv/a.jpg", "/", "srv/a.jpg"},
        {"a sibling that shares the prefix", "/media/sdb/a", "/media/sd", "/media/sdb/a"},
        {"outside the top folder", "/elsewhere/a", "/media/sd", "/elsewhere/a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrashOriginalLocation(c.path, c.topdir), c.expected);
    }
}

// The freedesktop.org example entry, a file trashed from below a top folder. The published
// example writes its date as 20040831T22:32:08, against the YYYY-MM-DDThh:mm:ss format its
// own text prescribes and that file managers read; the prescribed form is written.
TEST(TrashInfo, InfoTextMatchesTheFreedesktopExample)
{
    const auto location = TrashOriginalLocation("/media/sd/foo/bar/meow.bow-wow", "/media/sd");
    EXPECT_EQ(TrashInfoText(location, localTime(2004, 8, 31, 22, 32, 8)),
              "[Trash Info]\n"
              "Path=foo/bar/meow.bow-wow\n"
              "DeletionDate=2004-08-31T22:32:08\n");
}

TEST(TrashInfo, InfoTextEncodesThePath)
{
    EXPECT_EQ(TrashInfoText("/home/u/caf\xe9 1.jpg", localTime(2026, 3, 4, 5, 6, 7)),
              "[Trash Info]\n"
              "Path=/home/u/caf%E9%201.jpg\n"
              "DeletionDate=2026-03-04T05:06:07\n");
}

TEST(TrashInfo, EntryNameSequence)
{
    struct Case
    {
        const char *name;
        std::string original;
        unsigned attempt;
        std::uint64_t noise;
        std::string expected;
    };
    const Case cases[] = {
        {"first try: the name itself", "photo.jpg", 0, 7, "photo.jpg"},
        {"then numbered before the extension", "photo.jpg", 1, 7, "photo.2.jpg"},
        {"next number", "photo.jpg", 2, 7, "photo.3.jpg"},
        {"last numbered", "photo.jpg", TrashNumberedAttempts - 1, 7, "photo.16.jpg"},
        {"then noise", "photo.jpg", TrashNumberedAttempts, 0xabc, "photo.0000000000000abc.jpg"},
        {"only the last extension", "a.tar.gz", 1, 0, "a.tar.2.gz"},
        {"no extension", "README", 1, 0, "README.2"},
        {"a hidden name is no extension", ".bashrc", 1, 0, ".bashrc.2"},
        {"a trailing dot is no extension", "name.", 1, 0, "name..2"},
        {"a long tail is no extension", "a.0123456789abcdefg", 1, 0, "a.0123456789abcdefg.2"},
        {"bytes that are not UTF-8", "caf\xe9.jpg", 1, 0, "caf\xe9.2.jpg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrashEntryName(c.original, c.attempt, c.noise), c.expected);
    }
}

TEST(TrashInfo, EntryNamesAreDistinctAcrossAttempts)
{
    std::set<std::string> names;
    for (unsigned attempt = 0; attempt < 40; ++attempt)
        names.insert(TrashEntryName("photo.jpg", attempt, attempt * 7919));
    EXPECT_EQ(names.size(), 40u);
}

// The info file's name adds ".trashinfo", and a folder entry holds at most 255 bytes.
TEST(TrashInfo, LongNamesAreCutSoThatTheInfoFileFits)
{
    const std::size_t fits = 255 - TrashInfoSuffix.size();
    const std::string longName = std::string(300, 'a') + ".jpg";
    for (unsigned attempt : {0u, 1u, TrashNumberedAttempts}) {
        SCOPED_TRACE(attempt);
        const auto name = TrashEntryName(longName, attempt, 1);
        EXPECT_EQ(name.size(), fits);
        EXPECT_TRUE(name.ends_with(".jpg"));
    }
    EXPECT_EQ(TrashEntryName(std::string(fits, 'b'), 0, 0), std::string(fits, 'b'));
}

TEST(TrashInfo, LongNamesAreNotCutInsideAUtf8Character)
{
    std::string cyrillic;
    for (int i = 0; i < 130; ++i)
        cyrillic += "\xd1\x84"; // 260 bytes
    const auto name = TrashEntryName(cyrillic, 0, 0);
    EXPECT_EQ(name.size(), 244u);
    EXPECT_EQ(name, cyrillic.substr(0, 244));
}

} // namespace
