// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunInvariant.h"
#include "RunOnDisk.h"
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

TEST(RunBatchOnDisk, RenamesAndCopiesInPlace)
{
    struct Case
    {
        const char *name;
        Files files;
        std::vector<std::string> sources;
        std::int32_t start;
        bool deleteSource;
        std::string outcomes;
        Files after;
        std::string prefix = {};
    };
    const Case cases[] = {
        {"renumber up",
         oneTwoThree,
         {"1", "2", "3"},
         2,
         true,
         "MMM",
         {{"2", "c1"}, {"3", "c2"}, {"4", "c3"}}},
        {"renumber down",
         {{"2", "c2"}, {"3", "c3"}, {"4", "c4"}},
         {"2", "3", "4"},
         1,
         true,
         "MMM",
         {{"1", "c2"}, {"2", "c3"}, {"3", "c4"}}},
        {"swap", {{"1", "c1"}, {"2", "c2"}}, {"2", "1"}, 1, true, "MM", {{"1", "c2"}, {"2", "c1"}}},
        {"ring of three",
         oneTwoThree,
         {"2", "3", "1"},
         1,
         true,
         "MMM",
         {{"1", "c2"}, {"2", "c3"}, {"3", "c1"}}},
        {"chain into an unrelated file",
         oneTwoThree,
         {"1", "2"},
         2,
         true,
         "MM",
         {{"2", "c1"}, {"3", "c2"}}},
        {"copy onto sources not yet copied",
         oneTwoThree,
         {"1", "2", "3"},
         2,
         false,
         "CCC",
         {{"1", "c1"}, {"2", "c1"}, {"3", "c2"}, {"4", "c3"}}},
        {"copy swap",
         {{"1", "c1"}, {"2", "c2"}},
         {"2", "1"},
         1,
         false,
         "CC",
         {{"1", "c2"}, {"2", "c1"}}},
        {"move a file listed twice once", {{"a", "ca"}}, {"a", "a"}, 1, true, "MS", {{"1", "ca"}}},
        {"copy a file listed twice twice",
         {{"a", "ca"}},
         {"a", "a"},
         1,
         false,
         "CC",
         {{"1", "ca"}, {"2", "ca"}, {"a", "ca"}}},
        {"a vanished file uses up its number",
         {{"a", "ca"}, {"b", "cb"}},
         {"a", "gone", "b"},
         1,
         true,
         "MSM",
         {{"1", "ca"}, {"3", "cb"}}},
        {"a file that is its own target stays", {{"1", "c1"}}, {"1"}, 1, true, "L", {{"1", "c1"}}},
        {"copy onto itself does nothing", {{"1", "c1"}}, {"1"}, 1, false, "L", {{"1", "c1"}}},
        {"names that are not UTF-8",
         {{"\xff\xfe.JPG", "c1"}, {"b\xff", "c2"}},
         {"\xff\xfe.JPG", "b\xff"},
         1,
         true,
         "MM",
         {{"\xff"
           "1.jpg",
           "c1"},
          {"\xff"
           "2",
           "c2"}},
         "\xff"},
        {"a missing subfolder in the prefix fails",
         {{"a", "ca"}},
         {"a"},
         1,
         true,
         "F",
         {{"a", "ca"}},
         "sub/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const auto &[name, content] : c.files)
            folder.write(name, content);
        const auto results = runIn(folder, c.sources, c.start, c.deleteSource, c.prefix).run();
        EXPECT_EQ(OutcomeCodes(results), c.outcomes);
        EXPECT_EQ(FilesIn(folder.path()), c.after);
    }
}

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
