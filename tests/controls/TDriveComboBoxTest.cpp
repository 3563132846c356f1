// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TDriveComboBox.h"

#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "support/BoxAnswerer.h"
#include "support/TempFolder.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Builds a Volume from a mount point and a device name. Every other field gets the same value for
// each volume, so the tests differ only in those two.
Volume volume(const std::string &mountPoint, const QString &device)
{
    return {mountPoint, QString(), device, "ext4", true, true};
}

// A pane on two volumes: the root one and a second one mounted on a folder of the test.
class TDriveComboBoxTest : public ::testing::Test
{
protected:
    // The order matters. The folders must exist before the list points at one. The folder list is
    // moved to home before it is linked, so each test starts with the root entry chosen.
    // ensureRead does the file list's first read here because, before a first read, a change of
    // folder neither reads nor reports. Without it, the move in ChoosingAVolumeMovesBothListsThere
    // would report nothing.
    void SetUp() override
    {
        folder.folder("home");
        folder.folder("vol/sub");
        folder.write("vol/on-vol.txt");
        // The second volume is mounted on a folder inside the temporary folder. Choosing it enters
        // real folders, vol and vol/sub, and a real file, on-vol.txt.
        drives.setVolumes({volume("/", "/dev/vda"), volume(mount, "/dev/sdb1")});
        dirList.setDirectory(home);
        drives.setDirList(&dirList);
        dirList.setFileList(&fileList);
        fileList.ensureRead();
        drives.show();
        // Key clicks in the tests need a combo box that is shown and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&drives));
    }

    TempFolder folder;
    // home and mount read folder, which works only because folder is declared above them. Members
    // are initialised in declaration order.
    const std::string home = folder / "home";
    const std::string mount = folder / "vol";
    TDriveComboBox drives;
    TDirectoryListBox dirList;
    TFileListBox fileList;
};

TEST(TDriveComboBox, ListsTheSystemVolumesWithTheWorkingFoldersOneChosen)
{
    TDriveComboBox drives;
    ASSERT_GE(drives.count(), 1);
    EXPECT_EQ(drives.itemText(0).left(1), "/");
    EXPECT_FALSE(drives.Drive().empty());
    // Each entry's item data is its mount point as bytes, so findData of Drive() gives the index
    // of the entry that is chosen.
    EXPECT_EQ(drives.currentIndex(), drives.findData(QByteArray::fromStdString(drives.Drive())));
}

TEST_F(TDriveComboBoxTest, ShowsOneEntryPerVolumeAndFollowsTheFolderList)
{
    // An entry shows the mount point, two spaces, and then the device in brackets.
    EXPECT_EQ(drives.itemText(0), "/  [/dev/vda]");
    EXPECT_EQ(drives.itemText(1), QString::fromStdString(mount) + "  [/dev/sdb1]");
    EXPECT_EQ(drives.Drive(), "/");
    EXPECT_EQ(drives.DirList(), &dirList);
    EXPECT_EQ(dirList.DriveCombo(), &drives);

    // Both "/" and mount hold mount/sub, yet the combo box chooses mount. The volume with the
    // deeper mount point wins.
    dirList.setDirectory(mount + "/sub");
    EXPECT_EQ(drives.Drive(), mount);
    EXPECT_EQ(drives.currentIndex(), 1);
}

TEST_F(TDriveComboBoxTest, ChoosingAVolumeMovesBothListsThere)
{
    // The spy is made after SetUp's first read, so it counts only the read that the move causes.
    QSignalSpy read(&fileList, &TFileListBox::changed);
    // Moves from entry 0, the root, to entry 1, the mount.
    QTest::keyClick(&drives, Qt::Key_Down);
    EXPECT_EQ(drives.Drive(), mount);
    EXPECT_EQ(dirList.Directory(), mount);
    EXPECT_EQ(fileList.Directory(), mount);
    EXPECT_EQ(read.count(), 1);
    // One row, on-vol.txt. The folder sub is not a file and is not listed.
    EXPECT_EQ(fileList.count(), 1);
}

TEST_F(TDriveComboBoxTest, EachVolumeReopensTheFolderLastShownOnIt)
{
    // Leaving the mount at mount/sub and going back reopens sub, not the mount point. Returning to
    // the root likewise reopens home.
    QTest::keyClick(&drives, Qt::Key_Down);
    dirList.setDirectory(mount + "/sub");
    QTest::keyClick(&drives, Qt::Key_Up);
    EXPECT_EQ(dirList.Directory(), home);
    QTest::keyClick(&drives, Qt::Key_Down);
    EXPECT_EQ(dirList.Directory(), mount + "/sub");
    EXPECT_EQ(fileList.Directory(), mount + "/sub");
}

TEST_F(TDriveComboBoxTest, ChoosingTheCurrentVolumeDoesNothing)
{
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    // setDrive on the volume already chosen, and Up on the first entry, must both leave the lists
    // alone.
    drives.setDrive("/");
    QTest::keyClick(&drives, Qt::Key_Up); // already the first entry
    EXPECT_EQ(dirList.Directory(), home);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(read.count(), 0);
}

TEST_F(TDriveComboBoxTest, AVolumeThatCannotBeEnteredLeavesBothListsWhereTheyWere)
{
    // With the mount folder deleted, entering the volume fails.
    std::filesystem::remove_all(mount);
    QSignalSpy moved(&dirList, &TDirectoryListBox::changed);
    QSignalSpy read(&fileList, &TFileListBox::changed);
    {
        // The input event passes the application guard, which shows the error box.
        BoxAnswerer closer;
        // The box is recorded and closed inside the scope, so the key click returns.
        QTest::keyClick(&drives, Qt::Key_Down);
        ASSERT_EQ(closer.boxes().size(), 1u);
        EXPECT_EQ(closer.boxes().front().text, QStringLiteral("File not found."));
    }
    EXPECT_EQ(dirList.Directory(), home);
    EXPECT_EQ(fileList.Directory(), home);
    // The key moved the combo box to entry 1. After the failure it is back on entry 0.
    EXPECT_EQ(drives.Drive(), "/");
    EXPECT_EQ(drives.currentIndex(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(read.count(), 0);
}

// Volumes that come and go take or leave their entries in place: the chosen entry stays chosen
// and an open popup stays open.
TEST_F(TDriveComboBoxTest, VolumesThatComeAndGoLeaveTheChosenEntryAndAnOpenPopup)
{
    // Chooses the mount, which is entry 1 of two. The new lists below put it at index 2 and then
    // at index 0.
    dirList.setDirectory(mount);
    drives.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drives.view()->isVisible(); }));
    const QString mountText = drives.currentText();
    // The user has moved the popup's highlight to the root volume.
    drives.view()->setCurrentIndex(drives.model()->index(0, 0));
    const auto highlighted = [&] { return drives.view()->currentIndex().data().toString(); };

    // Inserts /a-card before the mount and /zz after it. The chosen text, the popup and its
    // highlight on the root must all stay as they were.
    drives.setVolumes({volume("/", "/dev/vda"), volume("/a-card", "/dev/sdc1"),
                       volume(mount, "/dev/sdb1"), volume("/zz", "/dev/sdd1")});
    EXPECT_EQ(drives.count(), 4);
    EXPECT_EQ(drives.itemText(1), "/a-card  [/dev/sdc1]");
    EXPECT_EQ(drives.itemText(3), "/zz  [/dev/sdd1]");
    EXPECT_EQ(drives.currentText(), mountText);
    EXPECT_EQ(drives.Drive(), mount);
    EXPECT_TRUE(drives.view()->isVisible());
    EXPECT_EQ(highlighted(), "/  [/dev/vda]");

    // Removes the root and /a-card. The mount moves to index 0 and is still chosen.
    drives.setVolumes({volume(mount, "/dev/sdb1"), volume("/zz", "/dev/sdd1")});
    EXPECT_EQ(drives.count(), 2);
    EXPECT_EQ(drives.currentIndex(), 0);
    EXPECT_EQ(drives.currentText(), mountText);
    EXPECT_TRUE(drives.view()->isVisible());
    drives.hidePopup();
}

TEST_F(TDriveComboBoxTest, APickerWithoutAFolderListOnlyChangesItsVolume)
{
    TDriveComboBox alone;
    // The picker takes the fixture's two volumes, so the mount is at index 1. With no folder list
    // linked, setDrive changes only its own choice.
    alone.setVolumes(drives.volumes());
    alone.setDrive(mount);
    EXPECT_EQ(alone.Drive(), mount);
    EXPECT_EQ(alone.currentIndex(), 1);
}

} // namespace
