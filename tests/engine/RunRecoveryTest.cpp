// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/recovery/RunRecovery.h"

#include "MountNamespace.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "core/Path.h"
#include "engine/journal/RunJournal.h"
#include "engine/plan/TempName.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/run/RunSession.h"
#include "support/CaseName.h"
#include "support/OutcomeCodes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A run recorded and journalled as a run does it, then cut off before its first file
// operation; each test then changes the folders as the run would have before its cut.
class RunRecoveryTest : public testing::Test
{
protected:
    RunRecord journalled(const DiskRun &run, const PosixCalls &calls = PosixCalls::system())
    {
        PosixFileSystem fs(calls);
        auto record = RecordBatch(run.settings, run.sources, fs);
        PosixRunSession session(fs);
        EXPECT_EQ(session.begin(record), 0);
        session.journal().keep();
        return record;
    }

    std::vector<std::string> journals() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(stateFolder(), ignored)) {
            if (const auto name = entry.path().filename().string();
                name != "locks" && name != "history")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::string stateFolder() const { return sandbox.root() + "/state/quillory"; }

    TrashSandbox sandbox;
    const std::string photos = sandbox.folder("photos");
};

TEST_F(RunRecoveryTest, JournalOfALiveRunIsLeftAlone)
{
    WriteFile(photos + "/a", "ca");
    const auto run = MakeDiskRun(photos, {"a"}, photos, true);
    PosixFileSystem fs;
    const auto record = RecordBatch(run.settings, run.sources, fs);
    RunJournal live(PosixCalls::system());
    ASSERT_EQ(
        live.create(EnginePlaces::current().stateFolder, record.runId, EncodeRunRecord(record)), 0);
    EXPECT_EQ(RecoverCutOffRuns(), 0);
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "ca"}}));
    EXPECT_EQ(journals().size(), 1u);
    EXPECT_EQ(live.remove(), 0);
    EXPECT_TRUE(journals().empty());
}

TEST_F(RunRecoveryTest, HalfWrittenJournalGoesAndChangesNothing)
{
    WriteFile(photos + "/a", "ca");
    std::filesystem::create_directories(stateFolder());
    WriteFile(stateFolder() + "/.run-0123456789abcdef.part", "QUILLORY-RUN 2\n");
    EXPECT_EQ(RecoverCutOffRuns(), 0);
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "ca"}}));
}

TEST_F(RunRecoveryTest, RunWaitsWhileItsFolderIsAway)
{
    WriteFile(photos + "/a", "ca");
    const auto other = sandbox.folder("other");
    journalled(MakeDiskRun(photos, {"a"}, other, true));
    std::filesystem::rename(photos, photos + "-unmounted");
    EXPECT_EQ(RecoverCutOffRuns(), 0);
    EXPECT_EQ(journals().size(), 1u);
    std::filesystem::rename(photos + "-unmounted", photos);
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(FilesIn(other), (Files{{"1", "ca"}}));
    EXPECT_EQ(FilesIn(photos), Files{});
}

// A move to another volume cut off once its copy was in place, and a new file written at the
// source's name since: the recovery removes only the file the run recorded.
TEST_F(RunRecoveryTest, SourceOfAMoveAcrossVolumesGoesOnlyWhileItIsTheRecordedFile)
{
    RunInPrivateMountNamespace([this] {
        const auto other = sandbox.folder("other");
        if (const auto why = MountTmpfs(other, "1m"); !why.empty())
            GTEST_SKIP() << why;
        const ScopedUnmount unmount(other);
        WriteFile(photos + "/a", "ca");
        journalled(MakeDiskRun(photos, {"a"}, other, true));
        std::filesystem::copy_file(photos + "/a", other + "/1");
        std::filesystem::last_write_time(other + "/1",
                                         std::filesystem::last_write_time(photos + "/a"));
        // The new file may well get the inode number that the old one freed.
        std::filesystem::remove(photos + "/a");
        WriteFile(photos + "/a", "new content");
        RecoverCutOffRuns();
        EXPECT_EQ(FilesIn(photos), (Files{{"a", "new content"}}));
        EXPECT_EQ(FilesIn(other), (Files{{"1", "ca"}}));
    });
}

// A folder made anew where the run's folder was is another folder: nothing in it is acted on.
TEST_F(RunRecoveryTest, AnotherFolderInThePlaceOfTheRunsKeepsTheJournal)
{
    WriteFile(photos + "/a", "ca");
    const auto other = sandbox.folder("other");
    journalled(MakeDiskRun(photos, {"a"}, other, true));
    std::filesystem::rename(photos, photos + "-away");
    std::filesystem::create_directory(photos);
    WriteFile(photos + "/a", "another a");
    EXPECT_EQ(RecoverCutOffRuns(), 0);
    EXPECT_EQ(journals().size(), 1u);
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "another a"}}));
    EXPECT_EQ(FilesIn(other), Files{});
}

struct VolumeLook
{
    const char *name;
    FolderVolume was, now;
    bool same;
};

const VolumeLook volumeLooks[] = {
    {.name = "unchanged", .was = {8, 77, 5}, .now = {8, 77, 5}, .same = true},
    {.name = "plugged in again under another device number",
     .was = {8, 77, 5},
     .now = {9, 77, 5},
     .same = true},
    {.name = "another volume under the old device number",
     .was = {8, 77, 5},
     .now = {8, 78, 5},
     .same = false},
    {.name = "another folder on the volume", .was = {8, 77, 5}, .now = {8, 77, 6}, .same = false},
    {.name = "a volume without an id under another device number",
     .was = {8, 0, 5},
     .now = {9, 0, 5},
     .same = false},
    {.name = "a volume without an id, unchanged", .was = {8, 0, 5}, .now = {8, 0, 5}, .same = true},
    {.name = "nothing there now", .was = {8, 77, 5}, .now = {}, .same = false},
};

class SameVolumeTest : public testing::TestWithParam<VolumeLook>
{
};

TEST_P(SameVolumeTest, KnowsAVolumeByItsIdAndTheFolder)
{
    EXPECT_EQ(SameVolume(GetParam().was, GetParam().now), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Looks, SameVolumeTest, testing::ValuesIn(volumeLooks),
                         CaseName<VolumeLook>);

TEST_F(RunRecoveryTest, PartialCopyIsRemovedAndTheCopyFinished)
{
    WriteFile(photos + "/a", "content");
    const auto other = sandbox.folder("other");
    const auto record = journalled(MakeDiskRun(photos, {"a"}, other, false));
    WriteFile(RunTempPath(record, 0), "cont");
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_EQ(FilesIn(other), (Files{{"1", "content"}}));
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "content"}}));
}

// A file at a run's temporary that is not the start of its source's bytes is no copy of the
// run's: it comes to a visible name, and the copy is made again.
TEST_F(RunRecoveryTest, AStrangerAtTheTemporaryComesToLight)
{
    WriteFile(photos + "/a", "content");
    const auto other = sandbox.folder("other");
    const auto record = journalled(MakeDiskRun(photos, {"a"}, other, false));
    WriteFile(RunTempPath(record, 0), "someone else's");
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_EQ(FilesIn(other), (Files{{"1", "content"}, {"1 (1)", "someone else's"}}));
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "content"}}));
}

// A move across volumes cut off once its copy was written ahead under its temporary, and a
// file of the source's size and time at the target since: that file is not the run's copy,
// which still bears its temporary, so the source stays and nothing is lost.
TEST_F(RunRecoveryTest, AFileLikeTheCopyAtTheTargetIsNotTakenForIt)
{
    RunInPrivateMountNamespace([this] {
        const auto other = sandbox.folder("other");
        if (const auto why = MountTmpfs(other, "1m"); !why.empty())
            GTEST_SKIP() << why;
        const ScopedUnmount unmount(other);
        WriteFile(photos + "/a", "ca");
        const auto run = MakeDiskRun(photos, {"a"}, other, true);
        PosixFileSystem fs;
        auto record = RecordBatch(run.settings, run.sources, fs);
        PosixRunSession session(fs);
        ASSERT_EQ(session.begin(record), 0);
        session.stage(record);
        ASSERT_TRUE(session.staged(0));
        session.journal().keep();
        WriteFile(other + "/1", "xy");
        std::filesystem::last_write_time(other + "/1",
                                         std::filesystem::last_write_time(photos + "/a"));
        RecoverCutOffRuns();
        EXPECT_EQ(FilesIn(photos), (Files{{"a", "ca"}}));
        EXPECT_EQ(FilesIn(other), (Files{{"1", "xy"}}));
    });
}

// The run's planning finds no trash that can take a file: none can be made.
int trashMkdirRefused(int folder, const char *path, mode_t mode)
{
    if (PathAt(folder, path).find("/Trash") != std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return PosixCalls::system().mkdir(folder, path, mode);
}

// A copy over an unrelated file that no trash could take, cut off before the copy was in
// place: the file at the target is not taken for the copy, which the next start makes once
// the file has gone to a visible name beside.
TEST_F(RunRecoveryTest, AnUnrelatedFileNoTrashTakesIsNotTakenForTheCopy)
{
    WriteFile(photos + "/a", "content");
    const auto other = sandbox.folder("other");
    WriteFile(other + "/1", "unrelated");
    auto calls = PosixCalls::system();
    calls.mkdir = trashMkdirRefused;
    const auto record = journalled(MakeDiskRun(photos, {"a"}, other, false), calls);
    ASSERT_EQ(record.unrelated.size(), 1u);
    ASSERT_EQ(record.unrelated[0].error, EACCES);
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_EQ(FilesIn(other), (Files{{"1", "content"}, {"1 (1)", "unrelated"}}));
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "content"}}));
}

// A swap cut off after setting its first file aside, and a new file since at the other
// name: neither name can take the set-aside content, so it gets a visible name beside them.
TEST_F(RunRecoveryTest, SetAsideContentNeverStaysHidden)
{
    WriteFile(photos + "/1", "c1");
    WriteFile(photos + "/2", "c2");
    const auto record = journalled(MakeDiskRun(photos, {"2", "1"}, photos, true));
    ASSERT_EQ(record.plan.rings.size(), 1u);
    std::filesystem::rename(photos + "/2", RunAsidePath(record, 0));
    WriteFile(photos + "/2", "new");
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_EQ(FilesIn(photos), (Files{{"1", "c1"}, {"2", "new"}, {"2 (1)", "c2"}}));
}

} // namespace

namespace {

// Without its journal a run could not be finished after a cut: it does not start.
TEST(RunJournal, RunThatCannotWriteItsJournalTouchesNothing)
{
    TrashSandbox sandbox;
    sandbox.places().setStateFolder("/dev/null/state/quillory");
    const auto photos = sandbox.folder("photos");
    WriteFile(photos + "/a", "ca");
    const auto run = MakeDiskRun(photos, {"a"}, photos, true);
    try {
        run.run();
        ADD_FAILURE() << "the run started without its journal";
    } catch (const RunNotRecorded &error) {
        EXPECT_EQ(error.errorCode(), ENOTDIR);
        EXPECT_STREQ(error.what(),
                     "Не удалось записать журнал переименования: Часть пути не является папкой");
    }
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "ca"}}));
}

} // namespace

namespace {

ino_t failingFolder = 0;

int fsyncFailsOnTheFolder(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_ino == failingFolder) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// The journal goes only once what the run did is on disk: a destination whose flush fails
// keeps it, and the next start finishes the run and lets it go.
TEST_F(RunRecoveryTest, AFolderFlushThatFailsKeepsTheJournal)
{
    WriteFile(photos + "/a", "ca");
    const auto other = sandbox.folder("other");
    struct stat st;
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    failingFolder = st.st_ino;
    auto calls = PosixCalls::system();
    calls.fsync = fsyncFailsOnTheFolder;
    PosixFileSystem fs(calls);
    EXPECT_EQ(OutcomeCodes(MakeDiskRun(photos, {"a"}, other, true).run(&fs)), "M");
    EXPECT_EQ(journals().size(), 1u);
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(FilesIn(other), (Files{{"1", "ca"}}));
}

// A journal whose name is not flushed might not outlive a power cut, and a later start would
// carry out the run that was told it did not start: it is taken back, and nothing moves.
TEST_F(RunRecoveryTest, AJournalWhoseFolderCannotBeFlushedIsTakenBack)
{
    WriteFile(photos + "/a", "ca");
    ASSERT_EQ(::mkdir((sandbox.root() + "/state").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(stateFolder().c_str(), 0700), 0);
    struct stat st;
    ASSERT_EQ(::stat(stateFolder().c_str(), &st), 0);
    failingFolder = st.st_ino;
    auto calls = PosixCalls::system();
    calls.fsync = fsyncFailsOnTheFolder;
    PosixFileSystem fs(calls);
    EXPECT_THROW(MakeDiskRun(photos, {"a"}, photos, true).run(&fs), RunNotRecorded);
    failingFolder = 0;
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(RecoverCutOffRuns(), 0);
    EXPECT_EQ(FilesIn(photos), (Files{{"a", "ca"}}));
}

} // namespace

namespace {

// What the calls of a move to another volume did, in order: a copy placed under its name in
// the destination ("place 1"), a flush of the destination's folder or volume ("flush"), a
// source removed ("remove a"). Injected calls cannot capture, so they write here.
struct MoveCalls
{
    std::string sources, destination; // folders, ending in "/"
    dev_t volume = 0;
    ino_t folder = 0;
    std::vector<std::string> events;
} moveCalls;

const PosixCalls systemCalls = PosixCalls::system();

bool onDestination(int fd, bool folderAlone)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_dev == moveCalls.volume &&
           (!folderAlone || st.st_ino == moveCalls.folder);
}

int fsyncNoted(int fd)
{
    if (onDestination(fd, true))
        moveCalls.events.push_back("flush");
    return systemCalls.fsync(fd);
}

int syncfsNoted(int fd)
{
    if (onDestination(fd, false))
        moveCalls.events.push_back("flush");
    return systemCalls.syncfs(fd);
}

int renameNoted(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags)
{
    const int result = systemCalls.rename(fromFolder, from, toFolder, to, flags);
    const auto path = PathAt(toFolder, to);
    if (result == 0 && path.starts_with(moveCalls.destination) &&
        !baseName(path).starts_with(TempNamePrefix))
        moveCalls.events.push_back("place " + std::string(baseName(path)));
    return result;
}

int unlinkNoted(int folder, const char *path)
{
    const int result = systemCalls.unlink(folder, path);
    if (const auto whole = PathAt(folder, path);
        result == 0 && whole.starts_with(moveCalls.sources))
        moveCalls.events.push_back("remove " + std::string(baseName(whole)));
    return result;
}

PosixCalls notingMoveCalls(const std::string &sources, const std::string &destination)
{
    struct stat st;
    EXPECT_EQ(::stat(destination.c_str(), &st), 0);
    moveCalls = {sources + "/", destination + "/", st.st_dev, st.st_ino, {}};
    auto calls = PosixCalls::system();
    calls.fsync = fsyncNoted;
    calls.syncfs = syncfsNoted;
    calls.rename = renameNoted;
    calls.unlink = unlinkNoted;
    return calls;
}

struct MoveAcross
{
    const char *name;
    // The run is cut off once its copies are in place, and the next start ends it.
    bool cutOff = false;
};

void PrintTo(const MoveAcross &c, std::ostream *os)
{
    *os << c.name;
}

class SourceRemovalTest : public RunRecoveryTest, public testing::WithParamInterface<MoveAcross>
{
};

// A move to another volume removes its source only once its copy's name is on disk: a flush
// of the destination comes between the last copy placed there and each source removed.
TEST_P(SourceRemovalTest, ComesAfterTheDestinationIsFlushed)
{
    RunInPrivateMountNamespace([this] {
        const auto other = sandbox.folder("other");
        if (const auto why = MountTmpfs(other, "1m"); !why.empty())
            GTEST_SKIP() << why;
        const ScopedUnmount unmount(other);
        WriteFile(photos + "/a", "ca");
        WriteFile(photos + "/b", "cb");
        const auto run = MakeDiskRun(photos, {"a", "b"}, other, true);
        if (GetParam().cutOff) {
            journalled(run);
            for (const auto &[source, target] : {std::pair("a", "1"), std::pair("b", "2")}) {
                std::filesystem::copy_file(photos + "/" + source, other + "/" + target);
                std::filesystem::last_write_time(
                    other + "/" + target, std::filesystem::last_write_time(photos + "/" + source));
            }
            EXPECT_EQ(RecoverCutOffRuns(notingMoveCalls(photos, other)), 1);
        } else {
            PosixFileSystem fs(notingMoveCalls(photos, other));
            EXPECT_EQ(OutcomeCodes(run.run(&fs)), "MM");
        }
        EXPECT_EQ(FilesIn(photos), Files{});
        EXPECT_EQ(FilesIn(other), (Files{{"1", "ca"}, {"2", "cb"}}));
        bool flushed = false;
        std::vector<std::string> removed;
        SCOPED_TRACE(testing::PrintToString(moveCalls.events));
        for (const auto &event : moveCalls.events) {
            if (event.starts_with("place ")) {
                flushed = false;
            } else if (event == "flush") {
                flushed = true;
            } else {
                EXPECT_TRUE(flushed) << event << " before the destination was flushed";
                removed.push_back(event);
            }
        }
        EXPECT_EQ(removed, (std::vector<std::string>{"remove a", "remove b"}));
    });
}

INSTANTIATE_TEST_SUITE_P(Moves, SourceRemovalTest,
                         testing::Values(MoveAcross{.name = "of a run"},
                                         MoveAcross{.name = "of a run cut off once its copies "
                                                            "were in place",
                                                    .cutOff = true}),
                         CaseName<MoveAcross>);

} // namespace
