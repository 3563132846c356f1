// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The state folder as a person or a faulty program may leave it: links to the user's own
// folders, files of the wrong kind at the names the program uses. Neither the start nor a run
// nor its undo may change anything outside the run, and each goes on.
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/undo/RunUndo.h"
#include "support/CaseName.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Where a row plants what it plants.
struct Scene
{
    std::string state;  // the program's state folder
    std::string photos; // the folder the run renames in place
    std::string user;   // a folder of the user's own, which nothing may change
};

std::string lockNameOf(const std::string &folder)
{
    struct stat st;
    EXPECT_EQ(::stat(folder.c_str(), &st), 0);
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

struct HostileCase
{
    const char *name;
    std::function<void(const Scene &)> plant;
    bool undoable = true; // the run is kept for an undo
};

const HostileCase HostileCases[] = {
    {.name = "locks is a link to a folder of the user's",
     .plant =
         [](const Scene &s) {
             WriteFile(s.user + "/" + lockNameOf(s.photos), "user's file named like a lock");
             WriteFile(s.user + "/1-2", "another");
             fs::create_directory_symlink(s.user, s.state + "/locks");
         }},
    {.name = "history is a link to a folder of the user's",
     .plant =
         [](const Scene &s) {
             WriteFile(s.user + "/00000000000000000001-0123456789abcdef.history", "user's");
             fs::create_directory_symlink(s.user, s.state + "/history");
         }},
    {.name = "history is a plain file",
     .plant = [](const Scene &s) { WriteFile(s.state + "/history", "not a folder"); }},
    {.name = "the state folder is a link to a folder of the user's",
     .plant =
         [](const Scene &s) {
             fs::create_directories(s.user + "/locks");
             WriteFile(s.user + "/locks/" + lockNameOf(s.photos), "user's");
             fs::remove_all(s.state);
             fs::create_directory_symlink(s.user, s.state);
         }},
    {.name = "a FIFO bears the run's lock name",
     .plant =
         [](const Scene &s) {
             fs::create_directories(s.state + "/locks");
             ASSERT_EQ(::mkfifo((s.state + "/locks/" + lockNameOf(s.photos)).c_str(), 0600), 0);
         }},
    {.name = "a folder bears the run's lock name",
     .plant =
         [](const Scene &s) {
             fs::create_directories(s.state + "/locks/" + lockNameOf(s.photos));
             WriteFile(s.state + "/locks/" + lockNameOf(s.photos) + "/inside", "kept");
         }},
    {.name = "a link to a file of the user's bears the run's lock name",
     .plant =
         [](const Scene &s) {
             WriteFile(s.user + "/diary", "user's");
             fs::create_directories(s.state + "/locks");
             fs::create_symlink(s.user + "/diary", s.state + "/locks/" + lockNameOf(s.photos));
         }},
    {.name = "a stale lock is a link to a file of the user's",
     .plant =
         [](const Scene &s) {
             WriteFile(s.user + "/diary", "user's");
             fs::create_directories(s.state + "/locks");
             fs::create_symlink(s.user + "/diary", s.state + "/locks/1-2");
         }},
};

void PrintTo(const HostileCase &row, std::ostream *os)
{
    *os << row.name;
}

class StateFolderTest : public ::testing::TestWithParam<HostileCase>
{
};

// The start, a renumbering in place and its undo: the user's folder stays as it was, the run
// and the undo go on.
TEST_P(StateFolderTest, NothingOutsideTheRunChangesAndTheRunGoesOn)
{
    TrashSandbox sandbox;
    const Scene scene{sandbox.root() + "/state/quillory", sandbox.folder("photos"),
                      sandbox.folder("user")};
    fs::create_directories(scene.state);
    WriteFile(scene.photos + "/a.jpg", "ca");
    WriteFile(scene.photos + "/b.jpg", "cb");
    WriteFile(scene.user + "/keep", "the user's own");
    GetParam().plant(scene);
    if (HasFatalFailure())
        return;
    const auto userBefore = FilesIn(scene.user);

    RecoverCutOffRuns();
    const auto results = MakeDiskRun(scene.photos, {"a.jpg", "b.jpg"}, scene.photos, true).run();
    EXPECT_EQ(FilesIn(scene.photos), (Files{{"1.jpg", "ca"}, {"2.jpg", "cb"}}));
    EXPECT_EQ(FilesIn(scene.user), userBefore);

    ASSERT_EQ(NewestUndo().has_value(), GetParam().undoable);
    if (GetParam().undoable) {
        EXPECT_TRUE(UndoNewestRun().stayed.empty());
        EXPECT_EQ(FilesIn(scene.photos), (Files{{"a.jpg", "ca"}, {"b.jpg", "cb"}}));
    }
    RecoverCutOffRuns();
    EXPECT_EQ(FilesIn(scene.user), userBefore);
}

INSTANTIATE_TEST_SUITE_P(Hostile, StateFolderTest, ::testing::ValuesIn(HostileCases),
                         CaseName<HostileCase>);

// A run that cannot keep its record for an undo still runs, and says why it cannot be undone.
TEST(StateFolder, ARunThatCannotBeKeptSaysWhy)
{
    TrashSandbox sandbox;
    const auto photos = sandbox.folder("photos");
    WriteFile(photos + "/a.jpg", "ca");
    auto calls = PosixCalls::system();
    calls.open = [](int folder, const char *path, int flags, mode_t mode) {
        if (std::string_view(path).ends_with(".history.part")) {
            errno = EROFS;
            return -1;
        }
        return ::openat(folder, path, flags, mode);
    };
    PosixFileSystem fs(calls);
    const auto run = MakeDiskRun(photos, {"a.jpg"}, photos, true);
    int undoError = 0;
    const auto results = RunBatch(run.settings, run.sources, fs, {}, &undoError);
    EXPECT_EQ(OutcomeCodes(results), "M");
    EXPECT_EQ(FilesIn(photos), (Files{{"1.jpg", "ca"}}));
    EXPECT_EQ(undoError, EROFS);
    EXPECT_FALSE(NewestUndo().has_value());
}

} // namespace
