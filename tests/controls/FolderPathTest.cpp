// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderPath.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(FolderPath, NormalFolderEndsInSlashOnlyAtTheRoot)
{
    struct Case
    {
        const char *name;
        std::string input, expected;
    };
    const Case cases[] = {
        {"plain", "/home/user", "/home/user"},
        {"trailing slash dropped", "/home/user/", "/home/user"},
        {"root kept", "/", "/"},
        {"doubled slashes", "//home//user//", "/home/user"},
        {"dot and dot-dot", "/home/./user/../other", "/home/other"},
        {"above the root", "/..", "/"},
        {"bytes kept", "/tmp/caf\xe9", "/tmp/caf\xe9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalFolder(c.input), c.expected);
    }
}

TEST(FolderPath, RelativeFoldersStartAtTheWorkingFolder)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(normalFolder("."), cwd);
    EXPECT_EQ(normalFolder("sub/"), cwd == "/" ? "/sub" : cwd + "/sub");
    EXPECT_EQ(workingFolder(), cwd);
}

TEST(FolderPath, JoinPathDoublesNoSlashAtTheRoot)
{
    EXPECT_EQ(joinPath("/", "a.txt"), "/a.txt");
    EXPECT_EQ(joinPath("/home/user", "a.txt"), "/home/user/a.txt");
}

TEST(FolderPath, FolderChainRunsFromTheRootDown)
{
    const std::vector<FolderStep> chain = folderChain("/home/user/photos");
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].path, "/");
    EXPECT_EQ(chain[0].name, "/");
    EXPECT_EQ(chain[1].path, "/home");
    EXPECT_EQ(chain[1].name, "home");
    EXPECT_EQ(chain[3].path, "/home/user/photos");
    EXPECT_EQ(chain[3].name, "photos");
    EXPECT_EQ(folderChain("/").size(), 1u);
}

} // namespace
