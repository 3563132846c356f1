// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EInOutError.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(EInOutErrorTest, CarriesTheErrnoAndItsMessage)
{
    // Each errno maps to a fixed message text; ENOTDIR reads as an invalid file name.
    const EInOutError error(ENOTDIR);
    EXPECT_STREQ(error.what(), "Invalid filename");
    EXPECT_EQ(error.errorCode(), ENOTDIR);
}

TEST(EInOutErrorTest, IsCaughtAsAStandardError)
{
    // Caught through std::exception, the error keeps its own message for EACCES.
    try {
        throw EInOutError(EACCES);
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "File access denied");
    }
}
