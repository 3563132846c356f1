// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderPath.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(FolderPath, RelativeFoldersStartAtTheWorkingFolder)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(normalFolder("."), cwd);
    // At the root, joining must not double the slash, hence /sub rather than //sub.
    EXPECT_EQ(normalFolder("sub/"), cwd == "/" ? "/sub" : cwd + "/sub");
    // Repeated slashes collapse and a trailing one is dropped, for absolute paths too.
    EXPECT_EQ(normalFolder("/home//user/"), "/home/user");
    EXPECT_EQ(workingFolder(), cwd);
}

} // namespace
