// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EInOutError.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(EInOutErrorTest, MapsErrnoToTheProgramsMessages)
{
    struct Case
    {
        const char *name;
        int errorCode;
        const char *expected;
    };
    const Case cases[] = {
        {"missing", ENOENT, "File not found"},
        {"not a folder", ENOTDIR, "Invalid filename"},
        {"name too long", ENAMETOOLONG, "Invalid filename"},
        {"invalid", EINVAL, "Invalid filename"},
        {"process out of descriptors", EMFILE, "Too many open files"},
        {"system out of descriptors", ENFILE, "Too many open files"},
        {"access", EACCES, "File access denied"},
        {"permission", EPERM, "File access denied"},
        {"other", EISDIR, "I/O error 21"},
        {"hardware", EIO, "I/O error 5"},
        {"zero", 0, "I/O error 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EInOutError error(c.errorCode);
        EXPECT_STREQ(error.what(), c.expected);
        EXPECT_EQ(EInOutError::messageFor(c.errorCode), c.expected);
        EXPECT_EQ(error.errorCode(), c.errorCode);
    }
}

TEST(EInOutErrorTest, IsCaughtAsAStandardError)
{
    try {
        throw EInOutError(EACCES);
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "File access denied");
    }
}
