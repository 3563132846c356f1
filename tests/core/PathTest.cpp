// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Path.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct NormalCase
{
    std::string name;
    std::string input;
    // Relative inputs are resolved against this folder; only RelativeFromRoot changes it.
    std::string base = "/work";
    std::string expected;
};

class NormalFolderTest : public ::testing::TestWithParam<NormalCase>
{
};

TEST_P(NormalFolderTest, EndsInSlashOnlyAtTheRoot)
{
    EXPECT_EQ(normalFolder(GetParam().input, GetParam().base), GetParam().expected);
}

// normalFolder collapses repeated slashes, resolves "." and "..", and keeps ".." from climbing
// past the root, so "/.." gives "/". Bytes that are not UTF-8 pass through unchanged. A relative
// input is put under the base, so "sub/" with base "/work" gives "/work/sub". Only the root result
// "/" ends in a slash.
INSTANTIATE_TEST_SUITE_P(
    Paths, NormalFolderTest,
    ::testing::Values(
        NormalCase{.name = "Plain", .input = "/home/user", .expected = "/home/user"},
        NormalCase{
            .name = "TrailingSlashDropped", .input = "/home/user/", .expected = "/home/user"},
        NormalCase{.name = "RootKept", .input = "/", .expected = "/"},
        NormalCase{.name = "DoubledSlashes", .input = "//home//user//", .expected = "/home/user"},
        NormalCase{
            .name = "DotAndDotDot", .input = "/home/./user/../other", .expected = "/home/other"},
        NormalCase{.name = "AboveTheRoot", .input = "/..", .expected = "/"},
        NormalCase{.name = "BytesKept", .input = "/tmp/caf\xe9", .expected = "/tmp/caf\xe9"},
        NormalCase{.name = "RelativeFromBase", .input = "sub/", .expected = "/work/sub"},
        NormalCase{.name = "DotIsBase", .input = ".", .expected = "/work"},
        NormalCase{.name = "RelativeFromRoot", .input = "sub", .base = "/", .expected = "/sub"}),
    [](const auto &info) { return info.param.name; });

struct SplitCase
{
    std::string name;
    std::string path;
    std::string folder;
    std::string base;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase>
{
};

// Besides the two halves, checks that folderPrefix followed by baseName rebuilds the exact path,
// which holds folderPrefix to keeping the slash that folderOf drops.
TEST_P(SplitPathTest, SplitsAtTheLastSlash)
{
    EXPECT_EQ(folderOf(GetParam().path), GetParam().folder);
    EXPECT_EQ(baseName(GetParam().path), GetParam().base);
    // For "a.jpg", folderOf gives "." yet the rebuilt path must be "a.jpg", so folderPrefix of a
    // bare name must be empty, not "./". For "/a.jpg" both folderOf and folderPrefix give "/".
    EXPECT_EQ(std::string(folderPrefix(GetParam().path)) + std::string(baseName(GetParam().path)),
              GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(
        SplitCase{
            .name = "Nested", .path = "/home/user/a.jpg", .folder = "/home/user", .base = "a.jpg"},
        SplitCase{.name = "InTheRoot", .path = "/a.jpg", .folder = "/", .base = "a.jpg"},
        SplitCase{.name = "BareName", .path = "a.jpg", .folder = ".", .base = "a.jpg"},
        SplitCase{.name = "Relative", .path = "dir/a", .folder = "dir", .base = "a"}),
    [](const auto &info) { return info.param.name; });

// joinPath adds a "/" only when the folder does not already end in one, so "/" and "/home/user/"
// never produce "//".
TEST(PathTest, JoinPathDoublesNoSlash)
{
    EXPECT_EQ(joinPath("/", "a.txt"), "/a.txt");
    EXPECT_EQ(joinPath("/home/user", "a.txt"), "/home/user/a.txt");
    EXPECT_EQ(joinPath("/home/user/", "a.txt"), "/home/user/a.txt");
}

// withTrailingSlash is the counterpart of normalFolder's form: the root keeps its single slash,
// and other folders end in exactly one.
TEST(PathTest, WithTrailingSlashAddsOneOnlyWhereMissing)
{
    EXPECT_EQ(withTrailingSlash("/"), "/");
    EXPECT_EQ(withTrailingSlash("/dest"), "/dest/");
    EXPECT_EQ(withTrailingSlash("/dest/"), "/dest/");
}

// folderChain lists each ancestor from the root down, each with its full path and its own name,
// the root named "/". "/home/user/photos" gives "/", "/home", "/home/user" and
// "/home/user/photos"; "/" alone gives one step.
TEST(PathTest, FolderChainRunsFromTheRootDown)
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

// " (n)" goes before the base name's last extension only. A dot in a folder name ("/d.x/img") or a
// leading dot (".hidden") does not start an extension, so there the number goes at the end.
TEST(VisibleNameBeside, NumbersBeforeTheExtension)
{
    EXPECT_EQ(VisibleNameBeside("/d/img.jpg", 1), "/d/img (1).jpg");
    EXPECT_EQ(VisibleNameBeside("/d/img", 2), "/d/img (2)");
    EXPECT_EQ(VisibleNameBeside("/d.x/img", 3), "/d.x/img (3)");
    EXPECT_EQ(VisibleNameBeside("/d/.hidden", 1), "/d/.hidden (1)");
}

// isSingleName accepts one non-empty path component that has no slash and is neither "." nor "..".
// Names that merely begin with dots, such as "..x", and stray bytes such as "\xff" still pass.
TEST(SingleNames, AreOnePartOfAPath)
{
    for (const char *name : {"a", "a.jpg", ".hidden", "..x", "\xff"})
        EXPECT_TRUE(isSingleName(name)) << name;
    for (const char *name : {"", ".", "..", "a/b", "/", "../x"})
        EXPECT_FALSE(isSingleName(name)) << name;
}

// isNormalFolderPrefix requires an absolute folder that ends in one slash, with no empty, "." or
// ".." component. "/" is the only accepted prefix with nothing between slashes, and spaces inside
// a name are allowed.
TEST(NormalFolderPrefixes, AreAbsoluteAndPlain)
{
    for (const char *folder : {"/", "/d/", "/d/e f/"})
        EXPECT_TRUE(isNormalFolderPrefix(folder)) << folder;
    for (const char *folder : {"", "d/", "/d", "//", "/d//", "/d/./", "/d/../", "/../"})
        EXPECT_FALSE(isNormalFolderPrefix(folder)) << folder;
}

} // namespace
