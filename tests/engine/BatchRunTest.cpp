// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunInvariant.h"
#include "RunOnDisk.h"
#include "core/Path.h"
#include "engine/plan/TempName.h"
#include "engine/run/PosixFileSystem.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DiskRun runIn(const TempFolder &folder, const std::vector<std::string> &names, std::int32_t start,
              bool deleteSource, const std::string &prefix = {})
{
    return MakeDiskRun(folder.path(), names, folder.path(), deleteSource, start, prefix);
}

const Files oneTwoThree = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}};

TEST(RunBatchOnDisk, FolderAtTheTargetNameFailsAndStays)
{
    for (const bool deleteSource : {true, false}) {
        SCOPED_TRACE(deleteSource ? "move" : "copy");
        TempFolder folder;
        folder.write("a", "ca");
        std::filesystem::create_directory(folder.path() + "/1");
        const auto results = runIn(folder, {"a"}, 1, deleteSource).run();
        EXPECT_EQ(OutcomeCodes(results), "F");
        EXPECT_EQ(results[0].error, EISDIR);
        EXPECT_EQ(FilesIn(folder.path()), (Files{{"1", FolderMark}, {"a", "ca"}}));
    }
}

// A name listed as a file that is a folder when the run starts is no file of the list: it
// stays, and the unrelated file at its target stays too.
TEST(RunBatchOnDisk, FolderAtASourceNameIsSkippedAndNothingIsTrashed)
{
    for (const bool deleteSource : {true, false}) {
        SCOPED_TRACE(deleteSource ? "move" : "copy");
        TempFolder folder;
        std::filesystem::create_directory(folder.path() + "/a");
        folder.write("1", "unrelated");
        const auto results = runIn(folder, {"a"}, 1, deleteSource).run();
        EXPECT_EQ(OutcomeCodes(results), "S");
        EXPECT_EQ(FilesIn(folder.path()), (Files{{"1", "unrelated"}, {"a", FolderMark}}));
    }
}

// Files a run makes under the hidden temporary prefix, counted through its file system.
int temporariesMade = 0;

int countingOpen(int folder, const char *path, int flags, mode_t mode)
{
    if ((flags & O_CREAT) && baseName(path).starts_with(TempNamePrefix))
        ++temporariesMade;
    return PosixCalls::system().open(folder, path, flags, mode);
}

// A copy whose files keep their names or trade them among themselves copies no data ahead:
// the one that stays is left alone and the two that trade are renamed.
TEST(RunBatchOnDisk, CopyOfNamesThatStayOrTradeWritesNoTemporary)
{
    TempFolder folder;
    for (const auto &[name, content] : oneTwoThree)
        folder.write(name, content);
    auto calls = PosixCalls::system();
    calls.open = countingOpen;
    PosixFileSystem fs(calls);
    temporariesMade = 0;
    const auto results = runIn(folder, {"1", "3", "2"}, 1, false).run(&fs);
    EXPECT_EQ(OutcomeCodes(results), "LCC");
    EXPECT_EQ(FilesIn(folder.path()), (Files{{"1", "c1"}, {"2", "c3"}, {"3", "c2"}}));
    EXPECT_EQ(temporariesMade, 0);
}

TEST(RunBatchOnDisk, PrefixWithSlashNamesAnExistingSubfolder)
{
    TempFolder folder;
    folder.write("a", "ca");
    std::filesystem::create_directory(folder.path() + "/sub");
    EXPECT_EQ(OutcomeCodes(runIn(folder, {"a"}, 7, true, "sub/").run()), "M");
    EXPECT_EQ(FilesIn(folder.path()), (Files{{"sub", FolderMark}, {"sub/7", "ca"}}));
}

TEST(RunBatchOnDisk, CopyIntoAnotherFolderKeepsModeAndModificationTime)
{
    TempFolder source, destination;
    const auto path = source.write("photo.JPG", "content");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1000000123, 456}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto run = runIn(source, {"photo.JPG"}, 5, false, "p");
    run.settings.DestFolder = destination.path() + "/";
    run.roots.push_back(destination.path());
    EXPECT_EQ(OutcomeCodes(run.run()), "C");

    struct stat copied;
    ASSERT_EQ(::stat((destination.path() + "/p5.jpg").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1000000123);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 456);
}

// The old target is replaced by a new file, never rewritten in place: a second name of
// the old file keeps the old content.
TEST(RunBatchOnDisk, CopyReplacesTheTargetWithoutWritingIntoIt)
{
    TempFolder source, destination;
    source.write("a", "new");
    const auto old = destination.write("1", "old");
    ASSERT_EQ(::link(old.c_str(), (destination.path() + "/link").c_str()), 0);
    auto run = runIn(source, {"a"}, 1, false);
    run.settings.DestFolder = destination.path() + "/";
    run.roots.push_back(destination.path());
    EXPECT_EQ(OutcomeCodes(run.run()), "C");
    EXPECT_EQ(ReadFile(destination.path() + "/1"), "new");
    EXPECT_EQ(ReadFile(destination.path() + "/link"), "old");
}

TEST(RunBatchOnDisk, CopyNeverOpensAFifo)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder.path() + "/pipe").c_str(), 0600), 0);
    const auto results = runIn(folder, {"pipe"}, 1, false).run();
    EXPECT_EQ(OutcomeCodes(results), "F");
    EXPECT_EQ(results[0].error, EINVAL);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/1"));
}

TEST(RunBatchOnDisk, MoveIntoAnotherFolderReplacesUnrelatedFiles)
{
    TempFolder source, destination;
    source.write("a.TXT", "ca");
    source.write("b.txt", "cb");
    destination.write("1.txt", "unrelated");
    auto run = runIn(source, {"a.TXT", "b.txt"}, 1, true);
    run.settings.DestFolder = destination.path() + "/";
    run.roots.push_back(destination.path());
    EXPECT_EQ(OutcomeCodes(run.run()), "MM");
    EXPECT_EQ(FilesIn(source.path()), Files{});
    EXPECT_EQ(FilesIn(destination.path()), (Files{{"1.txt", "ca"}, {"2.txt", "cb"}}));
}

// The destination reached through another spelling of the source folder is the same folder.
TEST(RunBatchOnDisk, SeesTheSameFolderThroughALink)
{
    TempFolder folder;
    for (const auto &[name, content] : oneTwoThree)
        folder.write(name, content);
    const auto link = folder.path() + "/here";
    ASSERT_EQ(::symlink(".", link.c_str()), 0);
    auto run = runIn(folder, {"1", "2", "3"}, 2, true);
    run.settings.DestFolder = link + "/./";
    run.fold = [](const std::string &path) {
        const std::filesystem::path p(path);
        return (std::filesystem::weakly_canonical(p.parent_path()) / p.filename()).string();
    };
    EXPECT_EQ(OutcomeCodes(run.run()), "MMM");
    EXPECT_EQ(ReadFile(folder.path() + "/2"), "c1");
    EXPECT_EQ(ReadFile(folder.path() + "/4"), "c3");
}

} // namespace
