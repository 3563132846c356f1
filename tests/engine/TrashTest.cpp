// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The Trash on the volume of the test's own home folder, with failures injected.
#include "engine/trash/Trash.h"

#include "TrashSandbox.h"
#include "engine/trash/TrashInfo.h"
#include "support/CaseName.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A fixed clock value injected as calls.now, so that every info file written in these tests has a
// known deletion date.
constexpr time_t fixedTime = 1767323045;

time_t fixedNow()
{
    return fixedTime;
}

time_t anHourLater()
{
    return fixedTime + 3600;
}

// Converts when to local time with localtime_r, so the expected text follows the time zone of the
// machine that runs the test.
std::string expectedInfo(const std::string &location, time_t when = fixedTime)
{
    std::tm local{};
    ::localtime_r(&when, &local);
    return TrashInfoText(location, local);
}

std::string expectedDate()
{
    std::tm local{};
    ::localtime_r(&fixedTime, &local);
    return TrashDeletionDate(local);
}

// Resolves links in the sandbox's path, since the info files record the resolved folder.
std::string realPath(const std::string &path)
{
    return std::filesystem::canonical(path).string();
}

// Permission bits only, read with lstat; a missing path gives 0, which never matches 0600 or 0700.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool exists(const std::string &path)
{
    // lstat counts a dangling link as present, where std::filesystem::exists would not.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Injected calls cannot capture, so they count in these.
int syncCount = 0;

// Every write fails as if the volume were full.
ssize_t writeFails(int, const void *, size_t)
{
    errno = ENOSPC;
    return -1;
}

// Returns 0 and leaves errno as it was; the case table expects EIO, so the trash must turn a write
// that makes no progress into that error.
ssize_t writeNothing(int, const void *, size_t)
{
    return 0;
}

// The descriptor is really closed, so none is left open, and only then is a late write error
// reported.
int closeReportsLateError(int fd)
{
    ::close(fd);
    errno = EIO;
    return -1;
}

int mkdirRefused(int, const char *, mode_t)
{
    errno = EACCES;
    return -1;
}

// Only opens of names ending in the info suffix fail; all other opens, such as those of the trash
// folders, go to the real call.
int openInfoFails(int folder, const char *path, int flags, mode_t mode)
{
    if (std::string_view(path).ends_with(TrashInfoSuffix)) {
        errno = ENOSPC;
        return -1;
    }
    return PosixCalls::system().open(folder, path, flags, mode);
}

int renameAcrossVolumes(int, const char *, int, const char *, unsigned int)
{
    errno = EXDEV;
    return -1;
}

int renameRefused(int, const char *, int, const char *, unsigned int)
{
    errno = EINVAL;
    return -1;
}

// Stands for a volume without the no-replace flag: any flag is refused with EINVAL, and a call
// without flags is a plain renameat, which replaces an existing target.
int renameWithoutNoReplace(int fromFolder, const char *from, int toFolder, const char *to,
                           unsigned int flags)
{
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

int statxFails(int, const char *, int, unsigned int, struct statx *)
{
    errno = EIO;
    return -1;
}

// Counts each sync and then really syncs, so that the flush can succeed.
int syncfsCounted(int fd)
{
    ++syncCount;
    return ::syncfs(fd);
}

// Counts the attempt and reports EIO without syncing.
int syncfsFails(int)
{
    ++syncCount;
    errno = EIO;
    return -1;
}

class TrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is shared by every test, so it is reset here; the fixed clock is installed
        // before any Trash copies calls.
        syncCount = 0;
        calls.now = fixedNow;
    }

    std::string info(const std::string &name) const
    {
        // The path of an entry's info file in the sandbox's home trash.
        return sandbox.homeTrash() + "/info/" + name + std::string(TrashInfoSuffix);
    }
    std::string trashed(const std::string &name) const
    {
        return sandbox.homeTrash() + "/files/" + name;
    }

    // A fresh sandbox for each test gives each one an empty home trash of its own.
    TrashSandbox sandbox;
    PosixCalls calls = PosixCalls::system();
};

TEST_F(TrashTest, AFileOnTheHomeVolumeGoesToTheHomeTrash)
{
    const auto folder = sandbox.folder("photos");
    WriteFile(folder + "/photo.jpg", "old photo");
    Trash trash(calls);
    TrashEntry entry;
    // The entry is named after the file, the info file records the resolved source path with mode
    // 0600, and the trash and its info and files folders are created with mode 0700.
    ASSERT_EQ(trash.moveToTrash(folder + "/photo.jpg", &entry), 0);
    EXPECT_EQ(entry, (TrashEntry{info("photo.jpg"), trashed("photo.jpg")}));
    EXPECT_FALSE(exists(folder + "/photo.jpg"));
    EXPECT_EQ(ReadFile(entry.filePath), "old photo");
    EXPECT_EQ(ReadFile(entry.infoPath), expectedInfo(realPath(folder) + "/photo.jpg"));
    EXPECT_EQ(modeOf(entry.infoPath), 0600u);
    for (const auto &made :
         {sandbox.homeTrash(), sandbox.homeTrash() + "/info", sandbox.homeTrash() + "/files"}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(modeOf(made), 0700u);
    }
}

// The folders above the home trash may be links (the user's choice); the trash itself is
// opened without following one, so that nothing is made or moved where a link leads.
TEST_F(TrashTest, AHomeTrashThatIsALinkIsRefused)
{
    const auto kept = sandbox.folder("kept-trash");
    std::filesystem::create_directories(sandbox.dataHome());
    // The home trash itself is a link here, so the move fails with ELOOP and nothing is created in
    // the folder it points to.
    ASSERT_EQ(::symlink(kept.c_str(), sandbox.homeTrash().c_str()), 0);
    const auto file = sandbox.folder("src") + "/a";
    WriteFile(file, "content");
    Trash trash(calls);
    EXPECT_EQ(trash.moveToTrash(file), ELOOP);
    EXPECT_EQ(ReadFile(file), "content");
    EXPECT_EQ(TreeOf(kept), Snapshot{});

    // A second sandbox whose data folder is a link: the Trash made after it uses its places, as
    // the expected path shows, and that link is followed.
    TrashSandbox linkedData;
    const auto data = linkedData.folder("kept-data");
    ASSERT_EQ(::symlink(data.c_str(), linkedData.dataHome().c_str()), 0);
    const auto other = linkedData.folder("src") + "/b";
    WriteFile(other, "other");
    Trash followed(calls);
    ASSERT_EQ(followed.moveToTrash(other), 0);
    EXPECT_EQ(ReadFile(data + "/Trash/files/b"), "other");
}

TEST_F(TrashTest, ANameThatIsNotUtf8KeepsItsBytesAndIsPercentEncoded)
{
    const auto folder = sandbox.folder("src");
    const std::string name = "caf\xe9 100%.jpg";
    WriteFile(folder + "/" + name, "bytes");
    Trash trash(calls);
    TrashEntry entry;
    ASSERT_EQ(trash.moveToTrash(folder + "/" + name, &entry), 0);
    EXPECT_EQ(entry.filePath, trashed(name));
    EXPECT_EQ(ReadFile(trashed(name)), "bytes");
    // The entry in files/ keeps the raw bytes of the name; only the Path line of the info file is
    // percent-encoded.
    EXPECT_EQ(ReadFile(info(name)), "[Trash Info]\nPath=" + realPath(folder) +
                                        "/caf%E9%20100%25.jpg\nDeletionDate=" + expectedDate() +
                                        "\n");
}

TEST_F(TrashTest, FilesOfOneNameGetDistinctEntries)
{
    const auto a = sandbox.folder("a");
    const auto b = sandbox.folder("b");
    Trash trash(calls);
    // The same name is trashed from a, then b, then a again; entries are numbered in the order
    // they are trashed, and expected[i] pairs with trashings[i] by index.
    const std::pair<std::string, std::string> trashings[] = {
        {a, "first"}, {b, "second"}, {a, "third"}};
    for (const auto &[folder, content] : trashings) {
        WriteFile(folder + "/01.jpg", content);
        ASSERT_EQ(trash.moveToTrash(folder + "/01.jpg"), 0);
    }
    const std::pair<std::string, std::string> expected[] = {
        {"01.jpg", "first"}, {"01.2.jpg", "second"}, {"01.3.jpg", "third"}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto &[name, content] = expected[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(trashed(name)), content);
        // Each info file records the folder its own file came from, not the folder of the first
        // file with that name.
        EXPECT_EQ(ReadFile(info(name)), expectedInfo(realPath(trashings[i].first) + "/01.jpg"));
    }
    EXPECT_EQ(TreeOf(sandbox.homeTrash() + "/files").size(), 3u);
}

// A file in files/ whose info file is gone (another program's crash) keeps its name.
TEST_F(TrashTest, AFileLeftInFilesWithoutItsInfoKeepsItsName)
{
    const auto file = sandbox.folder("src") + "/a.txt";
    WriteFile(file, "new");
    std::filesystem::create_directories(sandbox.homeTrash() + "/files");
    WriteFile(trashed("a.txt"), "orphan");
    Trash trash(calls);
    TrashEntry entry;
    ASSERT_EQ(trash.moveToTrash(file, &entry), 0);
    // The orphan's name counts as taken even without an info file, so the new file takes the next
    // numbered name; the orphan is neither claimed nor given an info file.
    EXPECT_EQ(entry.filePath, trashed("a.2.txt"));
    EXPECT_EQ(ReadFile(trashed("a.txt")), "orphan");
    EXPECT_EQ(ReadFile(trashed("a.2.txt")), "new");
    EXPECT_FALSE(exists(info("a.txt")));
}

// A run may first exchange the unrelated file's name with its new file's temporary: the
// file then sits under the temporary name but is recorded under the name it bore.
TEST_F(TrashTest, ASwappedFileIsRecordedUnderItsOriginalPath)
{
    const auto folder = sandbox.folder("dest");
    WriteFile(folder + "/.quillory-swap", "unrelated");
    WriteFile(folder + "/01.jpg", "new content");
    Trash trash(calls);
    TrashEntry entry;
    // reserve takes the path to record and the path where the file is now; the entry is named
    // after the recorded name, and commit moves the file from its current path.
    ASSERT_EQ(trash.reserve(folder + "/01.jpg", folder + "/.quillory-swap", entry), 0);
    EXPECT_EQ(entry, (TrashEntry{info("01.jpg"), trashed("01.jpg")}));
    ASSERT_EQ(trash.commit(entry, folder + "/.quillory-swap"), 0);
    EXPECT_EQ(ReadFile(trashed("01.jpg")), "unrelated");
    EXPECT_EQ(ReadFile(info("01.jpg")), expectedInfo(realPath(folder) + "/01.jpg"));
    // The new file that took the recorded name is left where it is.
    EXPECT_EQ(ReadFile(folder + "/01.jpg"), "new content");
    EXPECT_FALSE(exists(folder + "/.quillory-swap"));
}

// The reservation can be made before the swap, while the file still bears its own name.
TEST_F(TrashTest, AReservationNeedsNoFileAtTheCurrentPathYet)
{
    const auto folder = sandbox.folder("dest");
    WriteFile(folder + "/01.jpg", "unrelated");
    Trash trash(calls);
    TrashEntry entry;
    // The reservation only writes the info file, so the file may be moved to its temporary name
    // afterwards, before the commit.
    ASSERT_EQ(trash.reserve(folder + "/01.jpg", folder + "/.quillory-swap", entry), 0);
    ASSERT_EQ(std::rename((folder + "/01.jpg").c_str(), (folder + "/.quillory-swap").c_str()), 0);
    ASSERT_EQ(trash.commit(entry, folder + "/.quillory-swap"), 0);
    EXPECT_EQ(ReadFile(entry.filePath), "unrelated");
}

TEST_F(TrashTest, AReleasedReservationLeavesNothing)
{
    const auto file = sandbox.folder("src") + "/a";
    WriteFile(file, "content");
    Trash trash(calls);
    TrashEntry entry;
    ASSERT_EQ(trash.reserve(file, file, entry), 0);
    // A reservation writes a complete info file at once; release removes it and leaves the empty
    // info and files folders.
    EXPECT_EQ(ReadFile(entry.infoPath), expectedInfo(realPath(sandbox.root() + "/src") + "/a"));
    EXPECT_EQ(trash.release(entry), 0);
    EXPECT_EQ(TreeOf(sandbox.homeTrash()), (Snapshot{{"files", FolderMark}, {"info", FolderMark}}));
    EXPECT_EQ(ReadFile(file), "content");
    // A second release finds nothing and still returns 0.
    EXPECT_EQ(trash.release(entry), 0) << "releasing twice";
}

TEST_F(TrashTest, ACompleteEntryIsNotReleased)
{
    const auto file = sandbox.folder("src") + "/a";
    WriteFile(file, "content");
    Trash trash(calls);
    TrashEntry entry;
    ASSERT_EQ(trash.moveToTrash(file, &entry), 0);
    // Once the file is in files/, release refuses with EEXIST and keeps both the info file and the
    // file.
    EXPECT_EQ(trash.release(entry), EEXIST);
    EXPECT_TRUE(exists(entry.infoPath));
    EXPECT_EQ(ReadFile(entry.filePath), "content");
}

// After a power cut before the flush, the file may be in files/ with its info file lost.
TEST_F(TrashTest, RepairRewritesALostOrEmptyInfoFile)
{
    const auto folder = sandbox.folder("src");
    WriteFile(folder + "/a", "content");
    Trash trash(calls);
    TrashEntry entry;
    ASSERT_EQ(trash.moveToTrash(folder + "/a", &entry), 0);
    const auto whole = ReadFile(entry.infoPath);
    // The repairing Trash has a clock an hour later, so a rewritten info file can be told apart
    // from the original.
    auto later = calls;
    later.now = anHourLater;
    Trash recovery(later);
    EXPECT_EQ(recovery.repair(entry, folder + "/a"), 0);
    EXPECT_EQ(ReadFile(entry.infoPath), whole) << "a whole info file is kept";
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "empty");
        if (lost)
            ASSERT_EQ(::unlink(entry.infoPath.c_str()), 0);
        else
            WriteFile(entry.infoPath, "");
        // Both an empty info file and a lost one are rewritten with the repairing Trash's clock,
        // and the trashed file stays.
        EXPECT_EQ(recovery.repair(entry, folder + "/a"), 0);
        EXPECT_EQ(ReadFile(entry.infoPath), expectedInfo(realPath(folder) + "/a", anHourLater()));
        EXPECT_EQ(ReadFile(entry.filePath), "content");
    }

    WriteFile(folder + "/b", "b");
    TrashEntry reserved;
    ASSERT_EQ(trash.reserve(folder + "/b", folder + "/b", reserved), 0);
    // A reservation whose file never reached files/ cannot be repaired and gives ENOENT.
    EXPECT_EQ(recovery.repair(reserved, folder + "/b"), ENOENT) << "its file never arrived";
}

// For a run that records its names before it creates anything.
TEST_F(TrashTest, AProposedEntryIsReservedLater)
{
    const auto file = sandbox.folder("src") + "/a";
    WriteFile(file, "content");
    Trash trash(calls);
    TrashEntry entry;
    // propose only picks the names: the trash folders are made, but no info file is written.
    ASSERT_EQ(trash.propose(file, file, entry), 0);
    EXPECT_EQ(entry, (TrashEntry{info("a"), trashed("a")}));
    EXPECT_EQ(TreeOf(sandbox.homeTrash()), (Snapshot{{"files", FolderMark}, {"info", FolderMark}}));
    ASSERT_EQ(trash.reserve(entry, file), 0);
    EXPECT_EQ(ReadFile(entry.infoPath), expectedInfo(realPath(sandbox.root() + "/src") + "/a"));
    // After the reservation the info file exists, so reserving the same entry again fails with
    // EEXIST.
    EXPECT_EQ(trash.reserve(entry, file), EEXIST) << "the name is taken now";
    ASSERT_EQ(trash.commit(entry, file), 0);
    EXPECT_EQ(ReadFile(entry.filePath), "content");

    Trash later(calls);
    WriteFile(file, "again");
    TrashEntry next;
    // A new Trash object sees that "a" is taken on disk and proposes "a.2"; its reserve then works
    // even though this object has not opened that trash before.
    ASSERT_EQ(later.propose(file, file, next), 0);
    EXPECT_EQ(next.filePath, trashed("a.2"));
    EXPECT_EQ(later.reserve(next, file), 0) << "a trash this object has not met yet";
}

// A cut between an info file and the move of its file leaves the info file alone, its text
// maybe cut short: such info files of the file go, and nothing else does.
TEST_F(TrashTest, UnfinishedEntriesOfAFileAreReleased)
{
    const auto folder = sandbox.folder("src");
    const auto file = folder + "/a";
    WriteFile(file, "content");
    Trash trash(calls);
    TrashEntry whole, cut;
    // Two reservations of one file take "a" and "a.2"; the second is then cut to its first 20
    // bytes.
    ASSERT_EQ(trash.reserve(file, file, whole), 0);
    ASSERT_EQ(trash.reserve(file, file, cut), 0);
    WriteFile(cut.infoPath, ReadFile(cut.infoPath).substr(0, 20));
    // "a.3" is written by hand to record a different file, so moveToTrash takes "a.4"; "a.5" is a
    // FIFO, and "a.6" is a link to a copy of a complete info text.
    WriteFile(info("a.3"), expectedInfo(realPath(folder) + "/another/a"));
    TrashEntry complete;
    ASSERT_EQ(trash.moveToTrash(file, &complete), 0);
    ASSERT_EQ(complete.filePath, trashed("a.4"));
    ASSERT_EQ(::mkfifo(info("a.5").c_str(), 0600), 0);
    WriteFile(folder + "/notes", ReadFile(complete.infoPath));
    ASSERT_EQ(::symlink((folder + "/notes").c_str(), info("a.6").c_str()), 0);
    // A fresh Trash has to find the unfinished entries on disk; only regular info files that name
    // this file and have no file in files/ go, and a text cut to 20 bytes still counts as naming
    // it.
    EXPECT_EQ(Trash(calls).releaseUnfinished(file), 0);
    EXPECT_FALSE(exists(whole.infoPath));
    EXPECT_FALSE(exists(cut.infoPath));
    EXPECT_TRUE(exists(info("a.3"))) << "it records another file";
    EXPECT_EQ(ReadFile(complete.infoPath), expectedInfo(realPath(folder) + "/a"));
    EXPECT_TRUE(exists(info("a.5"))) << "a FIFO is no info file";
    EXPECT_TRUE(exists(info("a.6"))) << "a link is no info file";
}

TEST_F(TrashTest, FoldersAndMissingFilesAreRefused)
{
    const auto folder = sandbox.folder("src");
    sandbox.folder("src/sub");
    Trash trash(calls);
    // A folder gives EISDIR and a missing file ENOENT; the trash folders may be created, but they
    // stay empty.
    EXPECT_EQ(trash.moveToTrash(folder + "/sub"), EISDIR);
    EXPECT_EQ(trash.moveToTrash(folder + "/missing"), ENOENT);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/sub"));
    EXPECT_EQ(TreeOf(sandbox.homeTrash()), (Snapshot{{"files", FolderMark}, {"info", FolderMark}}));
}

// A link bearing a target name goes to the trash itself; what it points to stays.
TEST_F(TrashTest, ALinkIsTrashedAsALink)
{
    const auto folder = sandbox.folder("src");
    WriteFile(folder + "/target", "pointed to");
    ASSERT_EQ(::symlink("target", (folder + "/link").c_str()), 0);
    Trash trash(calls);
    // The link is moved itself, and the file it points to stays where it was.
    ASSERT_EQ(trash.moveToTrash(folder + "/link"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(trashed("link")));
    EXPECT_EQ(ReadFile(folder + "/target"), "pointed to");
}

// A row naming one injected failure and the error moveToTrash must return for it.
struct FailuresLeaveTheFileWhereItWasAndNoEntryCase
{
    const char *name;
    void (*inject)(PosixCalls &);
    int error;
};

// Each lambda swaps one call in a copy of the fixture's calls; the other calls keep their system
// versions.
const FailuresLeaveTheFileWhereItWasAndNoEntryCase FailuresLeaveTheFileWhereItWasAndNoEntryCases[] =
    {
        {"no trash folder can be made", [](PosixCalls &c) { c.mkdir = mkdirRefused; }, EACCES},
        {"looking up fails", [](PosixCalls &c) { c.statx = statxFails; }, EIO},
        {"the info file cannot be created", [](PosixCalls &c) { c.open = openInfoFails; }, ENOSPC},
        {"writing the info file fails", [](PosixCalls &c) { c.write = writeFails; }, ENOSPC},
        {"writing makes no progress", [](PosixCalls &c) { c.write = writeNothing; }, EIO},
        {"closing reports a late error", [](PosixCalls &c) { c.close = closeReportsLateError; },
         EIO},
        {"the rename crosses volumes", [](PosixCalls &c) { c.rename = renameAcrossVolumes; },
         EXDEV},
        {"the rename is refused with and without its flag",
         [](PosixCalls &c) { c.rename = renameRefused; }, EINVAL},
};

class FailuresLeaveTheFileWhereItWasAndNoEntry
    : public TrashTest,
      public ::testing::WithParamInterface<FailuresLeaveTheFileWhereItWasAndNoEntryCase>
{
};

TEST_P(FailuresLeaveTheFileWhereItWasAndNoEntry, Case)
{
    const FailuresLeaveTheFileWhereItWasAndNoEntryCase &c = GetParam();
    // A sandbox of its own for each row, made after the fixture's, so that the failing Trash works
    // in it.
    TrashSandbox own;
    const auto file = own.folder("src") + "/a";
    WriteFile(file, "content");
    auto failing = calls;
    c.inject(failing);
    Trash trash(failing);
    EXPECT_EQ(trash.moveToTrash(file), c.error);
    EXPECT_EQ(ReadFile(file), "content");
    // When the trash folders could be made, they must hold no half-made entry; when mkdir is
    // refused, there may be no trash at all.
    if (exists(own.homeTrash())) {
        EXPECT_EQ(TreeOf(own.homeTrash()), (Snapshot{{"files", FolderMark}, {"info", FolderMark}}));
    }
}

INSTANTIATE_TEST_SUITE_P(TrashTest, FailuresLeaveTheFileWhereItWasAndNoEntry,
                         ::testing::ValuesIn(FailuresLeaveTheFileWhereItWasAndNoEntryCases),
                         CaseName<FailuresLeaveTheFileWhereItWasAndNoEntryCase>);

TEST_F(TrashTest, CommitNeverReplacesAFileInFiles)
{
    // Runs once with the real rename and once with a rename that refuses the no-replace flag, each
    // time in a new sandbox.
    for (const bool flagMissing : {false, true}) {
        SCOPED_TRACE(flagMissing ? "without the no-replace flag" : "with the no-replace flag");
        TrashSandbox own;
        const auto file = own.folder("src") + "/a";
        WriteFile(file, "content");
        auto withRename = calls;
        if (flagMissing)
            withRename.rename = renameWithoutNoReplace;
        Trash trash(withRename);
        TrashEntry entry;
        ASSERT_EQ(trash.reserve(file, file, entry), 0);
        // Something takes the entry's name in files/ between the reservation and the commit; the
        // commit must fail with EEXIST and leave both files alone.
        WriteFile(entry.filePath, "came first");
        EXPECT_EQ(trash.commit(entry, file), EEXIST);
        EXPECT_EQ(ReadFile(entry.filePath), "came first");
        EXPECT_EQ(ReadFile(file), "content");
    }
}

// A file comes back out of files/ never over another, also where the volume lacks the
// no-replace flag; its info file goes at the flush, with those of many others.
TEST_F(TrashTest, RestoreNeverReplacesAFile)
{
    for (const bool flagMissing : {false, true}) {
        SCOPED_TRACE(flagMissing ? "without the no-replace flag" : "with the no-replace flag");
        TrashSandbox own;
        const auto folder = own.folder("src");
        auto withRename = calls;
        if (flagMissing)
            withRename.rename = renameWithoutNoReplace;
        Trash trash(withRename);
        // 300 entries, so that one flush has to remove the info files of many restored entries.
        std::vector<TrashEntry> entries(300);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto file = folder + "/" + std::to_string(i);
            WriteFile(file, "trashed " + std::to_string(i));
            ASSERT_EQ(trash.moveToTrash(file, &entries[i]), 0);
        }
        // The file's old name is taken again after the trashing, so restoring entry 0 must fail
        // with EEXIST.
        WriteFile(folder + "/0", "came first");
        EXPECT_EQ(trash.restore(entries[0], folder + "/0"), EEXIST);
        for (std::size_t i = 1; i < entries.size(); ++i)
            ASSERT_EQ(trash.restore(entries[i], folder + "/" + std::to_string(i)), 0) << i;
        // Entry 1's file has already left files/, so restoring it again finds nothing.
        EXPECT_EQ(trash.restore(entries[1], folder + "/again"), ENOENT) << "already back";
        EXPECT_EQ(trash.flush(), 0);
        EXPECT_EQ(ReadFile(folder + "/0"), "came first");
        EXPECT_EQ(ReadFile(folder + "/299"), "trashed 299");
        const auto trashFolder = own.homeTrash();
        // After the flush, only the entry whose restore failed is left, with both its file and its
        // info file.
        EXPECT_EQ(TreeOf(trashFolder),
                  (Snapshot{{"files", FolderMark},
                            {"files/0", "trashed 0"},
                            {"info", FolderMark},
                            {"info/0.trashinfo", ReadFile(entries[0].infoPath)}}));
    }
}

TEST_F(TrashTest, FlushSyncsEachTrashOnceUntilItSucceeds)
{
    const auto folder = sandbox.folder("src");
    WriteFile(folder + "/a", "a");
    WriteFile(folder + "/b", "b");
    auto failing = calls;
    failing.syncfs = syncfsFails;
    Trash trash(failing);
    ASSERT_EQ(trash.moveToTrash(folder + "/a"), 0);
    ASSERT_EQ(trash.moveToTrash(folder + "/b"), 0);
    // Two moves into one trash lead to a single syncfs per flush; the failure is returned.
    EXPECT_EQ(trash.flush(), EIO);
    EXPECT_EQ(syncCount, 1);
    // A failed flush leaves the trash pending, so the next flush syncs it again.
    EXPECT_EQ(trash.flush(), EIO) << "a failed flush is tried again";
    EXPECT_EQ(syncCount, 2);

    syncCount = 0;
    auto counted = calls;
    counted.syncfs = syncfsCounted;
    Trash working(counted);
    WriteFile(folder + "/c", "c");
    EXPECT_EQ(working.flush(), 0);
    // A trash that has not been written to is not synced.
    EXPECT_EQ(syncCount, 0) << "nothing written yet";
    ASSERT_EQ(working.moveToTrash(folder + "/c"), 0);
    EXPECT_EQ(working.flush(), 0);
    EXPECT_EQ(working.flush(), 0);
    // After one move, two flushes sync only once: a flush that succeeded is not repeated.
    EXPECT_EQ(syncCount, 1);
}

} // namespace
