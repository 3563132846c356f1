// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/history/RunHistory.h"

#include "HistorySample.h"
#include "RecordText.h"
#include "TrashSandbox.h"
#include "core/Path.h"
#include "engine/journal/RunJournal.h"
#include "support/CaseName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Length-prefixed form "<size>:<text>", so "abc" becomes "3:abc"; the edits below use it to find a
// field exactly as a record's text spells it.
std::string bytes(const std::string &text)
{
    return std::to_string(text.size()) + ":" + text;
}

// Sixteen lower-case hex digits, zero-padded: n = 255 gives "00000000000000ff". The array holds
// those 16 plus the terminating NUL.
std::string runIdOf(int n)
{
    char id[17];
    std::snprintf(id, sizeof id, "%016x", n);
    return id;
}

// The error_code overload makes a folder that does not exist yet list as empty instead of
// throwing, which the tests rely on before the first save.
std::set<std::string> namesIn(const std::string &folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

class RunHistoryTest : public testing::Test
{
protected:
    // Built only from the trash places and the run id, so every call with the same n yields an
    // equal record to compare with what is read back.
    RunHistoryRecord record(int n) const { return SampleHistory(trash, runIdOf(n)); }
    void save(int n) { ASSERT_EQ(history.save(record(n)), 0) << "run " << n; }
    // The path that run n's record was saved under; empty when there is none.
    std::string pathOf(int n) const
    {
        // Record names carry a sequence before the run id, so only the "-<run id>.history" ending
        // picks out run n's file.
        for (const auto &name : namesIn(folder)) {
            if (name.ends_with("-" + runIdOf(n) + ".history"))
                return folder + "/" + name;
        }
        return {};
    }
    void expectNewest(int n)
    {
        RunHistoryRecord newest;
        // Read through the history itself, so any newer file that is damaged or refused must
        // already have been passed over.
        ASSERT_EQ(history.newest(newest), 0);
        EXPECT_EQ(newest.runId, runIdOf(n));
        ExpectSameHistory(newest, record(n));
    }

    TrashSandbox sandbox;
    // Trash places for the sandbox's home trash and the effective user id.
    TrashPlaces trash{sandbox.homeTrash(), unsigned(::geteuid())};
    std::string folder = sandbox.root() + "/state/quillory/history";
    // Uses the real system calls. The failure cases build their own instance with replaced calls
    // over the same folder.
    RunHistory history{PosixCalls::system(), EnginePlaces::current()};
};

TEST_F(RunHistoryTest, TheFolderIsMadeByTheFirstSaveOnly)
{
    EXPECT_EQ(EnginePlaces::current().stateFolder + "/" + HistoryFolderName, folder);
    EXPECT_TRUE(history.empty());
    RunHistoryRecord newest;
    EXPECT_EQ(history.newest(newest), ENOENT);
    EXPECT_EQ(history.drop(record(1)), ENOENT);
    // Nothing exists before a save, not even the state folder above the history folder.
    EXPECT_FALSE(fs::exists(sandbox.root() + "/state"));
    save(1);
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the permission bits are compared: read, write and search for the owner, nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(history.count(), 1u);
}

TEST_F(RunHistoryTest, NothingIsSavedForARunThatLeftNothingToUndo)
{
    // A record with a run id and nothing else: save reports success but makes neither a file nor a
    // folder.
    RunHistoryRecord nothing;
    nothing.runId = runIdOf(1);
    EXPECT_EQ(history.save(nothing), 0);
    EXPECT_FALSE(fs::exists(sandbox.root() + "/state"));
    EXPECT_TRUE(history.empty());
}

// Its name is made of the run id: one that leaves the folder never reaches the disk.
TEST_F(RunHistoryTest, ARecordItsCheckRefusesIsNotWritten)
{
    auto bad = record(1);
    // A run id with slashes would name a path outside the folder, so save refuses it with EINVAL
    // before anything is made.
    bad.runId = "../../../../x/y";
    EXPECT_EQ(history.save(bad), EINVAL);
    auto trashOnly = record(2);
    // Its files are cleared while its trashed entries stay, and it is still refused.
    trashOnly.files.clear();
    EXPECT_EQ(history.save(trashOnly), EINVAL);
    EXPECT_FALSE(fs::exists(sandbox.root() + "/state"));
}

TEST_F(RunHistoryTest, TheNewestIsReadBackAndDroppedAfterItsUndo)
{
    save(1);
    save(2);
    EXPECT_EQ(history.count(), 2u);
    expectNewest(2);
    EXPECT_EQ(history.drop(record(2)), 0);
    expectNewest(1);
    // A record that was already dropped is reported as ENOENT, not as a success.
    EXPECT_EQ(history.drop(record(2)), ENOENT);
    EXPECT_EQ(history.drop(record(1)), 0);
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(namesIn(folder), std::set<std::string>{});
}

TEST_F(RunHistoryTest, DroppingAnOlderRecordLeavesTheNewest)
{
    save(1);
    save(2);
    EXPECT_EQ(history.drop(record(1)), 0);
    expectNewest(2);
    EXPECT_EQ(history.count(), 1u);
}

TEST_F(RunHistoryTest, KeepsTheTwentyNewest)
{
    for (int n = 1; n <= 21; ++n)
        save(n);
    EXPECT_EQ(history.count(), MaxHistoryRecords);
    // The twenty-first save dropped the oldest record, run 1.
    EXPECT_EQ(pathOf(1), "");
    // Names sort by age: the listing's order is the order of the saves.
    const auto names = namesIn(folder);
    ASSERT_EQ(names.size(), MaxHistoryRecords);
    // std::set orders names as strings, and the zero-padded sequences make that the save order, so
    // runs 2 to 21 come in turn.
    int n = 2;
    for (const auto &name : names)
        EXPECT_TRUE(name.ends_with("-" + runIdOf(n++) + ".history")) << name;
    expectNewest(21);
}

TEST_F(RunHistoryTest, ARunIsKeptOnce)
{
    save(1);
    // Saving the same run again is refused with EEXIST and leaves the single file.
    EXPECT_EQ(history.save(record(1)), EEXIST);
    EXPECT_EQ(history.count(), 1u);
}

TEST_F(RunHistoryTest, ADamagedCopyLeavesTheOtherToRead)
{
    save(1);
    auto text = ReadFile(pathOf(1));
    // Flips one bit a quarter of the way in, inside one of the record's two copies; the read must
    // still return the whole record.
    text[text.size() / 4] ^= 0x10;
    WriteFile(pathOf(1), text);
    expectNewest(1);
}

// A record saved after one renamed by hand to a later sequence is newer still.
TEST_F(RunHistoryTest, TheSequenceGoesOnFromTheLastKept)
{
    save(1);
    // Sequence 99 in the same 20-digit form.
    const auto later = folder + "/00000000000000000099-" + runIdOf(1) + ".history";
    fs::rename(pathOf(1), later);
    save(2);
    // The next sequence is one above the highest kept, 99 + 1 = 100, not one above the number of
    // records.
    EXPECT_EQ(pathOf(2), folder + "/00000000000000000100-" + runIdOf(2) + ".history");
    expectNewest(2);
}

TEST_F(RunHistoryTest, FilesOfOtherNamesAreNoRecords)
{
    save(1);
    const auto text = ReadFile(pathOf(1));
    // Each name breaks the naming form in one way: a plain name, a sequence that is not 20 digits,
    // a suffix after ".history", upper-case hex in the run id, an all-nines sequence, and a
    // trailing "~". All of them hold a valid record's text.
    const std::set<std::string> others = {
        "notes.txt",
        "1-" + runIdOf(2) + ".history",
        "00000000000000000007-" + runIdOf(3) + ".history.refused",
        "00000000000000000008-0000000000ABCDEF.history",
        "99999999999999999999-" + runIdOf(4) + ".history",
        "00000000000000000009-" + runIdOf(5) + ".history~",
    };
    fs::remove(pathOf(1));
    for (const auto &name : others)
        WriteFile(folder + "/" + name, text);
    EXPECT_EQ(history.count(), 0u);
    RunHistoryRecord newest;
    EXPECT_EQ(history.newest(newest), ENOENT);
    // Files that are not records are neither read nor set aside, so every name stays as written.
    EXPECT_EQ(namesIn(folder), others);
}

TEST_F(RunHistoryTest, AHiddenFileLeftByAnEarlierTryOfTheRunIsReplaced)
{
    save(1);
    // A hidden partial file for run 2, like the one a save cut off midway would leave.
    WriteFile(folder + "/." + runIdOf(2) + ".history.part", "cut off");
    save(2);
    expectNewest(2);
    // Only runs 1 and 2 remain, so the partial file is gone.
    EXPECT_EQ(namesIn(folder).size(), 2u);
}

// One way to spoil run 2's stored file; each case sets exactly one of edit and replace.
struct BadFile
{
    const char *name;
    // What run 2's record becomes, given its text and the sandbox's home.
    std::function<std::string(const RunHistoryRecord &, const std::string &text,
                              const std::string &home)>
        edit = {};
    // Or what is put in its place, given its path and run 1's.
    std::function<void(const std::string &path, const std::string &older, const std::string &home)>
        replace = {};
};

std::string changed(const std::string &text, const std::string &from, const std::string &to)
{
    // ChangeBothCopies makes the change in both copies and reseals them with SealHistoryRecord, so
    // the file is refused for its content and not for a broken seal.
    return ChangeBothCopies(text, from, to, SealHistoryRecord);
}

const BadFile badFiles[] = {
    {.name = "a source that leaves the folder",
     .edit =
         [](const RunHistoryRecord &r, const std::string &text, const std::string &) {
             const auto &file = r.files[1];
             // The second file's line starts with "q" or "p", depending on whether its times are
             // known, followed by its position minus the first file's.
             const auto line = std::string(file.left.timesKnown() ? "\nq " : "\np ") +
                               std::to_string(file.position - r.files[0].position) + " ";
             // Written as the bytes it shares with the name before and the rest.
             const std::string before(baseName(r.files[0].source)), name(baseName(file.source));
             // Counts the leading bytes the two base names share: "photo1.jpg" after "photo0.jpg"
             // shares 5, so the name is written as "5 5:1.jpg".
             const auto shared = std::size_t(
                 std::mismatch(name.begin(), name.end(), before.begin(), before.end()).first -
                 name.begin());
             // Rewritten to share nothing and to spell "..", so the source names the parent
             // folder.
             return changed(text, line + std::to_string(shared) + " " + bytes(name.substr(shared)),
                            line + "0 " + bytes(".."));
         }},
    {.name = "a prefix that leads out of the destination",
     .edit =
         [](const RunHistoryRecord &r, const std::string &text, const std::string &) {
             return changed(text, "\ng " + bytes(r.rule.Prefix),
                            "\ng " + bytes("../" + r.rule.Prefix));
         }},
    {.name = "a run id with a slash",
     .edit =
         [](const RunHistoryRecord &r, const std::string &text, const std::string &) {
             // The same length as a run id, but with a slash in it.
             return changed(text, "i " + bytes(r.runId), "i " + bytes("00000000/0000002"));
         }},
    {.name = "another run's record",
     .edit =
         [](const RunHistoryRecord &r, const std::string &, const std::string &) {
             // A well-formed record whose run id, 3, differs from the id in its file's name.
             auto other = r;
             other.runId = runIdOf(3);
             return EncodeHistoryRecord(other);
         }},
    {.name = "a Trash entry outside a trash",
     .edit =
         [](const RunHistoryRecord &r, const std::string &text, const std::string &home) {
             const auto &entry = r.trashed[0].entry;
             // Both the info path and the file path of the first trashed entry now point to plain
             // files in the home.
             return changed(changed(text, bytes(entry.infoPath), bytes(home + "/notes.txt")),
                            bytes(entry.filePath), bytes(home + "/x"));
         }},
    {.name = "a position twice",
     .edit = [](const RunHistoryRecord &, const std::string &text,
                const std::string &) { return changed(text, "\np 2 ", "\np 0 "); }},
    {.name = "both copies cut short",
     .edit = [](const RunHistoryRecord &, const std::string &text,
                const std::string &) { return text.substr(0, text.size() / 3); }},
    {.name = "a run's journal",
     .edit =
         [](const RunHistoryRecord &r, const std::string &, const std::string &) {
             // A run journal's encoding with the same run id, which is a different kind of record.
             RunRecord run;
             run.runId = r.runId;
             return EncodeRunRecord(run);
         }},
    {.name = "nothing",
     .edit = [](const RunHistoryRecord &, const std::string &,
                const std::string &) { return std::string(); }},
    {.name = "a FIFO",
     .replace = [](const std::string &path, const std::string &,
                   const std::string &) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {.name = "a folder",
     .replace = [](const std::string &path, const std::string &,
                   const std::string &) { fs::create_directory(path); }},
    {.name = "a link to an older record",
     .replace = [](const std::string &path, const std::string &older,
                   const std::string &) { fs::create_symlink(older, path); }},
    {.name = "a link to a user's file",
     .replace = [](const std::string &path, const std::string &,
                   const std::string &home) { fs::create_symlink(home + "/notes.txt", path); }},
    {.name = "a file larger than any record",
     .replace =
         [](const std::string &path, const std::string &, const std::string &) {
             // One byte past MaxJournalSize, made by extending an empty file rather than by
             // writing that many bytes.
             WriteFile(path, "");
             fs::resize_file(path, std::uintmax_t(MaxJournalSize) + 1);
         }},
};

class RefusedHistoryTest : public RunHistoryTest, public testing::WithParamInterface<BadFile>
{
};

// Set aside whole for a person to look at, and the next older record is the newest.
TEST_P(RefusedHistoryTest, IsSetAsideAndTheOlderOneRead)
{
    const auto &c = GetParam();
    const auto home = sandbox.home();
    WriteFile(home + "/notes.txt", "the user's");
    save(1);
    save(2);
    const auto path = pathOf(2);
    const auto text = ReadFile(path);
    fs::remove(path);
    // Edit cases write new text at the file's path; replace cases put something else there.
    if (c.edit) {
        const auto bad = c.edit(record(2), text, home);
        // The edit must change something, and only the "nothing" case may yield empty text.
        ASSERT_NE(bad, text);
        if (std::string_view(c.name) != "nothing") {
            ASSERT_FALSE(bad.empty()) << "the edit found nothing to change";
        }
        WriteFile(path, bad);
    } else {
        c.replace(path, pathOf(1), home);
    }
    // Before a read, the refused file still counts. newest() sets it aside, and after that the
    // count drops to 1.
    EXPECT_EQ(history.count(), 2u);
    expectNewest(1);
    // symlink_status, so that a link at the set-aside path, even a dangling one, is seen as itself
    // and not followed.
    EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".refused"))) << "not set aside";
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_EQ(history.count(), 1u);
    // The user's file reached through a link is never written.
    EXPECT_EQ(ReadFile(home + "/notes.txt"), "the user's");
    EXPECT_TRUE(fs::exists(pathOf(1)));
}

INSTANTIATE_TEST_SUITE_P(RunHistory, RefusedHistoryTest, testing::ValuesIn(badFiles),
                         CaseName<BadFile>);

struct FailedSave
{
    const char *name;
    // Replaces one or more of the calls before the failing instance is built.
    void (*fail)(PosixCalls &calls);
    // The errno that save must return.
    int error;
};

// Tells the folder's descriptor from the file's, so an fsync override can fail just one of them.
bool isFolder(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

const FailedSave failedSaves[] = {
    {.name = "the hidden file cannot be made",
     .fail =
         [](PosixCalls &calls) {
             // Only opens that create fail, so opening the folder and reading existing records
             // still work.
             calls.open = [](int folder, const char *path, int flags, mode_t mode) {
                 if (flags & O_CREAT) {
                     errno = EACCES;
                     return -1;
                 }
                 return ::openat(folder, path, flags, mode);
             };
         },
     .error = EACCES},
    {.name = "a write fails",
     .fail =
         [](PosixCalls &calls) {
             calls.write = [](int, const void *, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
         },
     .error = ENOSPC},
    {.name = "a write takes nothing",
     .fail =
         [](PosixCalls &calls) {
             // Returns 0 without setting errno, and the save is still expected to report EIO.
             calls.write = [](int, const void *, size_t) -> ssize_t { return 0; };
         },
     .error = EIO},
    {.name = "the file's flush fails",
     .fail =
         [](PosixCalls &calls) {
             calls.fsync = [](int fd) {
                 if (isFolder(fd))
                     return ::fsync(fd);
                 errno = EIO;
                 return -1;
             };
         },
     .error = EIO},
    {.name = "closing the file fails",
     .fail =
         [](PosixCalls &calls) {
             // The descriptor is closed for real before the failure is reported, so nothing stays
             // open.
             calls.close = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         },
     .error = EIO},
    {.name = "the rename fails",
     .fail =
         [](PosixCalls &calls) {
             // The hidden file never reaches its final name.
             calls.rename = [](int, const char *, int, const char *, unsigned int) {
                 errno = EROFS;
                 return -1;
             };
         },
     .error = EROFS},
    {.name = "the folder's flush fails",
     .fail =
         [](PosixCalls &calls) {
             calls.fsync = [](int fd) {
                 if (!isFolder(fd))
                     return ::fsync(fd);
                 errno = EIO;
                 return -1;
             };
         },
     .error = EIO},
};

class FailedSaveTest : public RunHistoryTest, public testing::WithParamInterface<FailedSave>
{
};

// No record is left under a final name, and no hidden file either: the older one is newest.
TEST_P(FailedSaveTest, LeavesNoRecordOfTheRun)
{
    const auto &c = GetParam();
    save(1);
    const auto before = namesIn(folder);
    // Copied from the system calls and changed, then handed to a second RunHistory over the same
    // folder; the fixture's history checks the result.
    auto calls = PosixCalls::system();
    c.fail(calls);
    RunHistory failing(calls, EnginePlaces::current());
    EXPECT_EQ(failing.save(record(2)), c.error);
    // Neither a final name nor a hidden file for run 2 remains.
    EXPECT_EQ(namesIn(folder), before);
    expectNewest(1);
}

INSTANTIATE_TEST_SUITE_P(RunHistory, FailedSaveTest, testing::ValuesIn(failedSaves),
                         CaseName<FailedSave>);

} // namespace
