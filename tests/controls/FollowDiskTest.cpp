// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A pane's folder list and file list following their folder on disk.
#include "controls/FolderPath.h"
#include "controls/FolderWatch.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "engine/MountNamespace.h"
#include "support/TempFolder.h"

#include <QTest>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string_view>
#include <unistd.h>

namespace {

// The inotify instances and watches this process holds, as the kernel counts them.
struct Watches
{
    int instances = 0, watches = 0;
    bool operator==(const Watches &) const = default;
};

Watches inotifyWatches()
{
    Watches held;
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::FILE *info = std::fopen(fd.path().c_str(), "r");
        if (!info)
            continue;
        char line[512];
        bool inotify = false;
        while (std::fgets(line, sizeof line, info)) {
            if (std::string_view(line).starts_with("inotify wd:")) {
                inotify = true;
                ++held.watches;
            }
        }
        held.instances += inotify;
        std::fclose(info);
    }
    return held;
}

void PrintTo(const Watches &held, std::ostream *out)
{
    *out << held.instances << " instances, " << held.watches << " watches";
}

std::vector<QString> subfoldersOf(const TDirectoryListBox &list)
{
    std::vector<QString> names;
    for (int row = int(folderChain(list.Directory()).size()); row < list.count(); ++row)
        names.push_back(list.item(row)->text());
    return names;
}

// Two files and a subfolder in folder; gives folder.
const std::string &filled(const std::string &folder)
{
    for (const char *name : {"a.txt", "b.jpg"})
        WriteFile(folder + "/" + name, name);
    std::filesystem::create_directory(folder + "/sub");
    return folder;
}

// A pane's two lists in folder, not shown (a process forked from one that has painted cannot
// paint: Qt's image threads stay behind); the file list's enumerations are counted.
struct Pane
{
    explicit Pane(const std::string &folder)
    {
        files.setFolderReader(FolderReader(::opendir, [this](DIR *dir) {
            ++enumerated;
            return ::readdir(dir);
        }));
        dirs.setDirectory(folder);
        dirs.setFileList(&files);
        files.ensureRead();
        enumerated = 0;
    }

    TDirectoryListBox dirs;
    TFileListBox files;
    int enumerated = 0;
};

class FollowDisk : public ::testing::Test
{
protected:
    TempFolder folder;
    Pane pane{filled(folder.path())};
    TDirectoryListBox &dirs = pane.dirs;
    TFileListBox &files = pane.files;
    const int &enumerated = pane.enumerated;
};

TEST_F(FollowDisk, AMaskKeystrokeFiltersTheListingHeldWhileTheFolderIsUnchanged)
{
    EXPECT_TRUE(files.isListingCurrent());
    files.setMask(QStringLiteral("*.txt"));
    EXPECT_EQ(enumerated, 0);
    EXPECT_EQ(files.count(), 1);

    // Done to the folder but not taken in yet: the kernel has told it, so the list reads.
    folder.write("c.txt");
    EXPECT_FALSE(files.isListingCurrent());
    files.setMask(QStringLiteral("*.*"));
    EXPECT_GT(enumerated, 0);
    EXPECT_EQ(files.count(), 3);
    EXPECT_TRUE(files.isListingCurrent());
}

TEST_F(FollowDisk, OneChangeIsReadOnceForBothListsAndShown)
{
    folder.write("c.txt");
    folder.folder("new");
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.count() == 3; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subfoldersOf(dirs).size() == 2; }));
    EXPECT_EQ(subfoldersOf(dirs), (std::vector<QString>{"new", "sub"}));
    const int reads = enumerated;
    EXPECT_LE(reads, 1);
    EXPECT_TRUE(files.isListingCurrent());
}

TEST_F(FollowDisk, TheFolderListKeepsTheSelectedEntry)
{
    const int sub = int(folderChain(folder.path()).size());
    dirs.setCurrentRow(sub);
    folder.folder("a-first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return subfoldersOf(dirs).size() == 2; }));
    EXPECT_EQ(dirs.currentItem()->text(), QStringLiteral("sub"));
}

TEST_F(FollowDisk, AFolderThatGoesGivesWayToTheNearestOneAbove)
{
    const std::string inner = folder.folder("sub/inner/deeper");
    dirs.setDirectory(inner);
    ASSERT_EQ(files.Directory(), inner);
    std::filesystem::remove_all(folder / "sub/inner");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dirs.Directory() == folder / "sub"; }));
    EXPECT_EQ(files.Directory(), folder / "sub");
    EXPECT_EQ(files.count(), 0);
    EXPECT_TRUE(subfoldersOf(dirs).empty());
}

// A pane that leaves a folder lets its watch go: moving a thousand times leaves the kernel
// holding what it held before.
TEST_F(FollowDisk, WatchesAreReleasedWhenThePaneMovesOn)
{
    const std::string one = folder.folder("one");
    const std::string two = folder.folder("two");
    dirs.setDirectory(one);
    const Watches before = inotifyWatches();
    for (int move = 0; move < 1000; ++move)
        dirs.setDirectory(move % 2 ? one : two);
    EXPECT_EQ(inotifyWatches(), before);
    EXPECT_EQ(files.Directory(), one);
}

// A FUSE volume (exFAT here, as sshfs or NTFS) may be changed where the kernel never hears of
// it: every keystroke reads the folder.
TEST(FollowDiskOnFuse, AMaskKeystrokeReadsTheFolderEveryTime)
{
    RunInPrivateMountNamespace([] {
        TempFolder root;
        const std::string volume = root.folder("volume");
        if (const std::string why = MountExfat(root / "image", 8 << 20, volume); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        Pane pane(filled(volume));
        EXPECT_FALSE(pane.files.isListingCurrent());
        pane.files.setMask(QStringLiteral("*.txt"));
        EXPECT_GT(pane.enumerated, 0);
        EXPECT_EQ(pane.files.count(), 1);
    });
}

} // namespace
