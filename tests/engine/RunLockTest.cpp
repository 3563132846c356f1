// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Two runs on one folder at once, as two windows of the program would start them: the
// second plans only once the first has ended, so it ends as if they had run one by one.
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/run/BatchRun.h"
#include "support/OutcomeCodes.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
