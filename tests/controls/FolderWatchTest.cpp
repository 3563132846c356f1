// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderWatch.h"

#include "controls/FolderReader.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/inotify.h>

namespace {

// One row of the event table: the raw inotify mask and entry name handed to
// FolderWatch::eventKind, the kind it must return, and the name CaseName gives the generated test.
struct EventCase
{
    const char *name;
    std::uint32_t mask;
    const char *entry;
    FolderWatch::Event kind;
};

class TellsWhatAnEventChanges : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(TellsWhatAnEventChanges, Case)
{
    const EventCase &c = GetParam();
    // eventKind is called as a static function of the mask and entry name alone, so these rows
    // need no folder or watch.
    EXPECT_EQ(FolderWatch::eventKind(c.mask, c.entry), c.kind);
}

using Event = FolderWatch::Event;

// Rows cover entry changes (create, delete, both halves of a rename, and a subfolder with IN_ISDIR
// set), which are Change. Names starting with a dot are Nothing, even when moved away, and so are
// attribute changes. A queue overflow is Change with an empty name, since events were dropped and
// only a fresh read can show them. The events about the watched folder itself are End.
INSTANTIATE_TEST_SUITE_P(
    FolderWatch, TellsWhatAnEventChanges,
    ::testing::Values(EventCase{"a file made", IN_CREATE, "a.jpg", Event::Change},
                      EventCase{"a file removed", IN_DELETE, "a.jpg", Event::Change},
                      EventCase{"a file renamed in", IN_MOVED_TO, "a.jpg", Event::Change},
                      EventCase{"a file renamed away", IN_MOVED_FROM, "a.jpg", Event::Change},
                      EventCase{"a subfolder made", IN_CREATE | IN_ISDIR, "sub", Event::Change},
                      EventCase{"a hidden file made", IN_CREATE, ".a.jpg.tmp", Event::Nothing},
                      EventCase{"a hidden file renamed away", IN_MOVED_FROM, ".partial",
                                Event::Nothing},
                      EventCase{"a file's own attributes", IN_ATTRIB, "a.jpg", Event::Nothing},
                      EventCase{"the kernel's queue overflowed", IN_Q_OVERFLOW, "", Event::Change},
                      EventCase{"the folder removed", IN_DELETE_SELF, "", Event::End},
                      EventCase{"the folder renamed away", IN_MOVE_SELF, "", Event::End},
                      EventCase{"its volume unmounted", IN_UNMOUNT, "", Event::End},
                      EventCase{"its watch ended", IN_IGNORED, "", Event::End}),
    CaseName<EventCase>);

// One row of the volume table: a file system type number, taken from linux/magic.h or written as a
// literal, and whether notifiesEveryChange must accept it.
struct VolumeCase
{
    const char *name;
    long type;
    bool toldEverything;
};

class TrustsOnlyVolumesThatTellEveryChange : public ::testing::TestWithParam<VolumeCase>
{
};

TEST_P(TrustsOnlyVolumesThatTellEveryChange, Case)
{
    // Local volumes must be accepted. FUSE and network file systems must be refused, because
    // changes made through them need not reach inotify.
    EXPECT_EQ(notifiesEveryChange(GetParam().type), GetParam().toldEverything);
}

INSTANTIATE_TEST_SUITE_P(
    FolderWatch, TrustsOnlyVolumesThatTellEveryChange,
    ::testing::Values(VolumeCase{"ext4", EXT4_SUPER_MAGIC, true},
                      VolumeCase{"tmpfs", TMPFS_MAGIC, true},
                      VolumeCase{"btrfs", BTRFS_SUPER_MAGIC, true},
                      VolumeCase{"FUSE (sshfs, exFAT, NTFS)", 0x65735546, false},
                      VolumeCase{"NFS", NFS_SUPER_MAGIC, false},
                      VolumeCase{"SMB", SMB_SUPER_MAGIC, false},
                      VolumeCase{"CIFS", 0xFF534D42, false}, VolumeCase{"SMB 2", 0xFE534D42, false},
                      VolumeCase{"9p", V9FS_MAGIC, false}),
    CaseName<VolumeCase>);

// How many inotify watches this process holds, as the kernel counts them.
int inotifyWatches()
{
    int watches = 0;
    // Every open descriptor of the process has an fdinfo entry, and only an inotify instance's
    // entry has lines starting "inotify wd:", one per watch. Summing over all descriptors gives
    // the process's watch count.
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::FILE *info = std::fopen(fd.path().c_str(), "r");
        // A descriptor can close between the listing and the open, so an entry that cannot be
        // opened is skipped.
        if (!info)
            continue;
        char line[512];
        while (std::fgets(line, sizeof line, info))
            watches += std::string_view(line).starts_with("inotify wd:");
        std::fclose(info);
    }
    return watches;
}

SharedListing readUnder(FolderWatch &watch)
{
    // watch.read runs the given reader and returns its listing; the tests then compare that
    // listing with currentListing to see whether the watch still counts it as current.
    return watch.read([&] { return FolderReader().listing(watch.folder()); });
}

class FolderWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the watch exists, so every listing starts with one file and a later write
        // makes it two.
        folder.write("a.txt");
        watch = FolderWatch::of(folder.path());
        // Stops the test when no kernel watch could be added for the folder.
        ASSERT_TRUE(watch->isWatching());
    }

    // Lets the event loop take in what the kernel has told, until no event waits.
    void settle() const
    {
        // Waits until the stamp differs from stampBefore, so the caller must store the stamp
        // before making the change it waits for. qWaitFor spins the event loop meanwhile, which is
        // where the watch takes in kernel events.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stampBefore != watch->stamp(); }));
    }

    TempFolder folder;
    std::shared_ptr<FolderWatch> watch;
    FolderWatch::Stamp stampBefore = 0;
};

TEST_F(FolderWatchTest, ListsOfOneFolderShareOneWatchThatEndsWithTheLast)
{
    // The baseline includes SetUp's watch, so only watches added afterwards show in the counts
    // below.
    const int watches = inotifyWatches();
    // Asking again for the same path hands back the same shared object and adds no kernel watch.
    EXPECT_EQ(FolderWatch::of(folder.path()), watch);
    TempFolder other;
    auto second = FolderWatch::of(other.path());
    EXPECT_NE(second, watch);
    // A second folder adds exactly one kernel watch.
    EXPECT_EQ(inotifyWatches(), watches + 1);
    second.reset();
    // Dropping the only shared_ptr to the second watch removes its kernel watch again.
    EXPECT_EQ(inotifyWatches(), watches);
}

TEST_F(FolderWatchTest, AListingStaysCurrentUntilTheFolderChanges)
{
    const SharedListing listing = readUnder(*watch);
    EXPECT_EQ(watch->currentListing(), listing);
    EXPECT_TRUE(watch->isReliable());

    // Told by the kernel but not taken in yet: the listing is no longer current already.
    stampBefore = watch->stamp();
    folder.write("b.txt");
    // No event loop has run since the write, so currentListing cannot depend on the event having
    // been delivered.
    EXPECT_EQ(watch->currentListing(), nullptr);
    QSignalSpy changed(watch.get(), &FolderWatch::changed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }));
    EXPECT_NE(watch->stamp(), stampBefore);
    // Taking the event in moves the stamp but does not make the old listing current again; only a
    // new read does.
    EXPECT_EQ(watch->currentListing(), nullptr);
    EXPECT_FALSE(watch->hasVanished());

    const SharedListing fresh = readUnder(*watch);
    // SetUp's a.txt plus b.txt.
    EXPECT_EQ(fresh->fileCount(), 2u);
    EXPECT_EQ(watch->currentListing(), fresh);
}

TEST_F(FolderWatchTest, HiddenNamesChangeNothing)
{
    const SharedListing listing = readUnder(*watch);
    folder.write(".partial");
    // A leading dot makes eventKind yield Nothing, so the listing read before the write must stay
    // current.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->currentListing() == listing; }));
}

// Whatever the kernel told before a read is taken in first: the listing is current at once.
TEST_F(FolderWatchTest, AReadTakesInWhatWasToldBeforeIt)
{
    readUnder(*watch);
    stampBefore = watch->stamp();
    folder.write("b.txt");
    const SharedListing listing = readUnder(*watch);
    // No event loop ran between the write and the read, so the moved stamp shows that the read
    // itself took in the pending event before listing.
    EXPECT_NE(watch->stamp(), stampBefore);
    EXPECT_EQ(listing->fileCount(), 2u);
    EXPECT_EQ(watch->currentListing(), listing);
}

TEST_F(FolderWatchTest, TellsTheFolderGoneAndIsNotHandedOutAgain)
{
    readUnder(*watch);
    QSignalSpy changed(watch.get(), &FolderWatch::changed);
    // Removing the watched folder gives events about the folder itself, which the table maps to
    // End.
    std::filesystem::remove_all(folder.path());
    // More than one signal may arrive; one is enough.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }));
    EXPECT_TRUE(watch->hasVanished());
    EXPECT_EQ(watch->currentListing(), nullptr);
    std::filesystem::create_directory(folder.path());
    // A folder made again at the same path is a new directory, so of() must hand out a fresh watch
    // instead of the vanished one.
    EXPECT_NE(FolderWatch::of(folder.path()), watch);
}

// An idle watch keeps no timer: nothing of the program wakes while nothing changes. Held, it
// keeps none either, and tells what changed once released.
TEST_F(FolderWatchTest, KeepsNoTimerWhileIdleOrHeld)
{
    const auto timers = [&] {
        // Counts only the timers owned by the watch object itself.
        return QAbstractEventDispatcher::instance()->registeredTimers(watch.get()).size();
    };
    EXPECT_EQ(timers(), 0);
    QSignalSpy changed(watch.get(), &FolderWatch::changed);
    folder.write("b.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(timers(), 0);

    // holdAll is static and holds every watch at once.
    FolderWatch::holdAll();
    stampBefore = watch->stamp();
    folder.write("c.txt");
    // The stamp moves, so the event was taken in while held, yet changed is not emitted and no
    // timer is started.
    settle();
    EXPECT_EQ(timers(), 0);
    EXPECT_EQ(changed.count(), 1);
    FolderWatch::releaseAll();
    // Releasing starts one timer for the pending change; it emits changed and is then gone.
    EXPECT_EQ(timers(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(timers(), 0);
}

} // namespace
