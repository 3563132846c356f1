// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Two runs on one folder at once, as two windows of the program would start them: the
// second plans only once the first has ended, so it ends as if they had run one by one. The
// folder locks beneath: a lock file that went while a run waited on it, and a start that
// clears the lock files killed runs left while a run lives.
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/run/BatchRun.h"
#include "engine/run/FolderLock.h"
#include "support/OutcomeCodes.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

struct TwoRuns
{
    const char *name;
    bool firstMoves = true;
    bool secondMoves = true;
};

void PrintTo(const TwoRuns &runs, std::ostream *os)
{
    *os << runs.name;
}

constexpr int fileCount = 400;

std::vector<std::string> names()
{
    std::vector<std::string> list;
    for (int n = 1; n <= fileCount; ++n)
        list.push_back(std::to_string(n));
    return list;
}

// The folder, and the contents that the Trash holds, after the two runs.
struct Outcome
{
    Files folder;
    std::multiset<std::string> trashed;
};

class RunLockTest : public testing::TestWithParam<TwoRuns>
{
protected:
    // Both runs renumber the folder's files by one, in place.
    Outcome runBoth(bool together)
    {
        TrashSandbox sandbox;
        const auto photos = sandbox.folder("photos");
        for (const auto &name : names())
            WriteFile(photos + "/" + name, "c" + name);
        const auto first = MakeDiskRun(photos, names(), photos, GetParam().firstMoves, 2);
        const auto second = MakeDiskRun(photos, names(), photos, GetParam().secondMoves, 2);
        std::thread other;
        const auto startSecond = [&](std::size_t position) {
            if (!together || position != 0 || other.joinable())
                return;
            EXPECT_TRUE(folderLocked(sandbox, photos));
            other = std::thread([&] { secondResults = RunBatch(second.settings, second.sources); });
        };
        firstResults = RunBatch(first.settings, first.sources, startSecond);
        if (other.joinable())
            other.join();
        else
            secondResults = RunBatch(second.settings, second.sources);
        Outcome outcome{FilesIn(photos), {}};
        for (const auto &[path, content] : FilesIn(sandbox.homeTrash() + "/files"))
            outcome.trashed.insert(content);
        return outcome;
    }

    static bool folderLocked(const TrashSandbox &sandbox, const std::string &folder)
    {
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0)
            return false;
        const auto lock = sandbox.root() + "/state/quillory/locks/" + std::to_string(st.st_dev) +
                          "-" + std::to_string(st.st_ino);
        const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    std::vector<FileResult> firstResults, secondResults;
};

TEST_P(RunLockTest, SecondRunPlansAfterTheFirstHasEnded)
{
    const auto oneByOne = runBoth(false);
    const auto expectedFirst = firstResults;
    const auto expectedSecond = secondResults;
    const auto together = runBoth(true);
    EXPECT_EQ(together.folder, oneByOne.folder);
    EXPECT_EQ(together.trashed, oneByOne.trashed);
    EXPECT_EQ(OutcomeCodes(firstResults), OutcomeCodes(expectedFirst));
    EXPECT_EQ(OutcomeCodes(secondResults), OutcomeCodes(expectedSecond));
}

INSTANTIATE_TEST_SUITE_P(Runs, RunLockTest,
                         testing::Values(TwoRuns{.name = "TwoMoves"},
                                         TwoRuns{.name = "AMoveThenACopy", .secondMoves = false},
                                         TwoRuns{.name = "ACopyThenAMove", .firstMoves = false}),
                         [](const testing::TestParamInfo<TwoRuns> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Injected calls cannot capture: a run that is about to wait for a lock says so here.
std::promise<void> *lockAwaited = nullptr;

int flockSayingItWaits(int fd, int operation)
{
    if (operation == LOCK_EX && lockAwaited) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EWOULDBLOCK)
            std::exchange(lockAwaited, nullptr)->set_value();
    }
    return ::flock(fd, operation);
}

// A run that finds a folder locked fails at once instead of waiting.
int flockWithoutWaiting(int fd, int operation)
{
    return ::flock(fd, operation | LOCK_NB);
}

PosixCalls callsWith(int (*flock)(int, int))
{
    auto calls = PosixCalls::system();
    calls.flock = flock;
    return calls;
}

class FolderLocksTest : public testing::Test
{
protected:
    std::string lockPathOf(const std::string &folder) const
    {
        struct stat st;
        EXPECT_EQ(::stat(folder.c_str(), &st), 0);
        return state + "/locks/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    }

    TrashSandbox sandbox;
    const std::string photos = sandbox.folder("photos");
    const std::string state = sandbox.root() + "/state/quillory";
};

// Three runs on one folder: the second waits on the first's lock file, which the first
// removes as it ends. The second then holds the lock under the folder's lock name again, so
// the third, coming only then, finds the folder locked.
TEST_F(FolderLocksTest, AWaiterWhoseLockFileWentHoldsTheNameAgain)
{
    FolderLocks first(PosixCalls::system());
    ASSERT_EQ(first.lock(state, {photos}), 0);
    std::promise<void> awaited;
    lockAwaited = &awaited;
    FolderLocks second(callsWith(flockSayingItWaits));
    auto secondLocked =
        std::async(std::launch::async, [&] { return second.lock(state, {photos}); });
    awaited.get_future().wait();
    first.release();
    ASSERT_EQ(secondLocked.get(), 0);
    FolderLocks third(callsWith(flockWithoutWaiting));
    EXPECT_EQ(third.lock(state, {photos}), EWOULDBLOCK);
    second.release();
    EXPECT_EQ(third.lock(state, {photos}), 0);
}

// The start removes the lock file a killed run left, never the one of a run that lives.
TEST_F(FolderLocksTest, AStartRemovesOnlyTheLocksNobodyHolds)
{
    const auto videos = sandbox.folder("videos");
    FolderLocks live(PosixCalls::system());
    ASSERT_EQ(live.lock(state, {photos}), 0);
    WriteFile(lockPathOf(videos), videos + "\n");
    RemoveStaleFolderLocks(PosixCalls::system(), state);
    EXPECT_TRUE(std::filesystem::exists(lockPathOf(photos)));
    EXPECT_FALSE(std::filesystem::exists(lockPathOf(videos)));
    FolderLocks other(callsWith(flockWithoutWaiting));
    EXPECT_EQ(other.lock(state, {photos}), EWOULDBLOCK);
}

} // namespace
