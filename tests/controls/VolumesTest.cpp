// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Volumes.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Builds a volume with an empty label and both trailing flags set true. Each test then turns off
// only the one flag or field it needs.
Volume volume(std::string mountPoint, QByteArray type = "ext4", QString device = "/dev/sda1")
{
    return {std::move(mountPoint), QString(), std::move(device), std::move(type), true, true};
}

// Reduces the result to its mount points, so one comparison checks both the filtering and the
// order.
std::vector<std::string> mountPoints(const std::vector<Volume> &volumes)
{
    std::vector<std::string> points;
    for (const auto &v : volumes)
        points.push_back(v.mountPoint);
    return points;
}

TEST(Volumes, UserVolumesLeaveOutPseudoAndUnreadyOnesSortedByMountPoint)
{
    Volume notReady = volume("/media/cdrom", "iso9660", "/dev/sr0");
    notReady.ready = false;
    Volume invalid = volume("/media/gone");
    invalid.valid = false;
    // tmpfs at /tmp is kept while tmpfs at /dev/shm and /run/user/1000 are dropped, so the type
    // alone does not decide. The not-ready and the invalid volume are left out as well.
    const std::vector<Volume> all{volume("/home"),
                                  volume("/", "ext4", "/dev/vda"),
                                  volume("/proc", "proc", "proc"),
                                  volume("/sys/fs/cgroup", "cgroup2", "cgroup2"),
                                  volume("/dev/shm", "tmpfs", "tmpfs"),
                                  volume("/run/user/1000", "tmpfs", "tmpfs"),
                                  volume("/run/media/user/USB", "vfat", "/dev/sdb1"),
                                  volume("/snap/core/1", "squashfs", "/dev/loop0"),
                                  volume("/tmp", "tmpfs", "tmpfs"),
                                  notReady,
                                  invalid,
                                  volume("/Media", "exfat", "/dev/sdc1")};
    // The sort is by byte value: "/" < "/Media" < "/home", because upper case sorts before lower
    // case.
    EXPECT_EQ(mountPoints(userVolumes(all)),
              (std::vector<std::string>{"/", "/Media", "/home", "/run/media/user/USB", "/tmp"}));
}

TEST(Volumes, OneEntryPerMountPointTheLastMountedWins)
{
    // Two entries for /mnt. The later one in the input, /dev/sdc1, is the one kept.
    const auto volumes =
        userVolumes({volume("/mnt", "ext4", "/dev/sdb1"), volume("/mnt", "xfs", "/dev/sdc1")});
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].device, "/dev/sdc1");
}

struct VolumeOfAFolderIsTheLongestMountPointHoldingItCase
{
    const char *name;
    std::string folder;
    std::string expected;
};

// The match is the longest mount point that equals the folder or is one of its whole-component
// parents. "/mnt/ab" is not below "/mnt/a" and falls back to "/".
const VolumeOfAFolderIsTheLongestMountPointHoldingItCase
    VolumeOfAFolderIsTheLongestMountPointHoldingItCases[] = {
        {.name = "root", .folder = "/", .expected = "/"},
        {.name = "plain folder", .folder = "/home/user", .expected = "/"},
        {.name = "the mount point itself", .folder = "/mnt/a", .expected = "/mnt/a"},
        {.name = "below a mount point", .folder = "/mnt/a/x/y", .expected = "/mnt/a"},
        {.name = "nested mount", .folder = "/mnt/a/b/c", .expected = "/mnt/a/b"},
        {.name = "a longer name is not below", .folder = "/mnt/ab", .expected = "/"},
};

class VolumeOfAFolderIsTheLongestMountPointHoldingIt
    : public ::testing::Test,
      public ::testing::WithParamInterface<VolumeOfAFolderIsTheLongestMountPointHoldingItCase>
{
};

TEST_P(VolumeOfAFolderIsTheLongestMountPointHoldingIt, Case)
{
    const VolumeOfAFolderIsTheLongestMountPointHoldingItCase &c = GetParam();
    const std::vector<Volume> volumes{volume("/"), volume("/mnt/a"), volume("/mnt/a/b")};
    const Volume *found = volumeOf(c.folder, volumes);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mountPoint, c.expected);
    // With no mount point holding the folder, and no "/", the result is null.
    EXPECT_EQ(volumeOf("/home", {volume("/mnt")}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeOfAFolderIsTheLongestMountPointHoldingIt,
                         ::testing::ValuesIn(VolumeOfAFolderIsTheLongestMountPointHoldingItCases),
                         CaseName<VolumeOfAFolderIsTheLongestMountPointHoldingItCase>);

// The label goes in brackets after two blanks, else the device does. With neither, only the mount
// point is shown.
TEST(Volumes, EntryTextShowsTheLabelElseTheDevice)
{
    Volume labelled = volume("/media/USB", "vfat", "/dev/sdb1");
    labelled.label = "ФОТО";
    EXPECT_EQ(volumeText(labelled), QString::fromUtf8("/media/USB  [ФОТО]"));
    EXPECT_EQ(volumeText(volume("/", "ext4", "/dev/vda")), "/  [/dev/vda]");
    EXPECT_EQ(volumeText(volume("/x", "ext4", "")), "/x");
}

// Until something is remembered, folderOn returns the mount point itself. Each volume keeps its
// own last folder.
TEST(Volumes, RemembersTheLastFolderShownOnEachVolume)
{
    VolumeFolders folders;
    EXPECT_EQ(folders.folderOn("/mnt/usb"), "/mnt/usb");
    folders.remember("/mnt/usb", "/mnt/usb/photos");
    folders.remember("/", "/home");
    EXPECT_EQ(folders.folderOn("/mnt/usb"), "/mnt/usb/photos");
    EXPECT_EQ(folders.folderOn("/"), "/home");
}

} // namespace
