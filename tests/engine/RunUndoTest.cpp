// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs taken back: the folders end as they were before the run, names, contents, modes and
// times alike, and what cannot go back stays where it is.

#include "engine/undo/RunUndo.h"

#include "CutOff.h"
#include "MountNamespace.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/history/RunHistory.h"
#include "engine/recovery/RunRecovery.h"
#include "support/CaseName.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void WriteFile(const std::string &path, const std::string &content, mode_t mode = 0644,
               time_t mtime = 1600000000)
{
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Each file below root: its content, mode and modification time.
std::map<std::string, std::string> StateOf(const std::string &root)
{
    std::map<std::string, std::string> state;
    for (const auto &[path, content] : FilesIn(root)) {
        struct stat st;
        EXPECT_EQ(::lstat((root + "/" + path).c_str(), &st), 0) << path;
        state[path] = content + " mode " + std::to_string(st.st_mode & 07777) + " mtime " +
                      std::to_string(st.st_mtim.tv_sec);
    }
    return state;
}

// The files in the home trash, its folders left out.
Files TrashFiles(const TrashSandbox &sandbox)
{
    if (!std::filesystem::exists(sandbox.homeTrash()))
        return {};
    auto files = FilesIn(sandbox.homeTrash());
    std::erase_if(files, [](const auto &entry) { return entry.second == FolderMark; });
    return files;
}

struct UndoCase
{
    const char *name;
    std::map<std::string, std::string> sources;          // name -> content, in src
    std::vector<std::string> listed;                     // the names the run takes, in order
    std::map<std::string, std::string> destination = {}; // files already in dst
    bool inPlace = false;                                // the destination is src itself
    bool deleteSource = true;
    std::int32_t start = 1;
    std::string prefix = {};
};

class RunUndoTest : public testing::TestWithParam<UndoCase>
{
protected:
    TrashSandbox sandbox;
    std::string src = sandbox.folder("src");
    std::string dst = sandbox.folder("dst");

    std::string workFolders() const { return sandbox.root() + "/work"; }
};

TEST_P(RunUndoTest, TakesTheRunBack)
{
    const auto &c = GetParam();
    for (const auto &[name, content] : c.sources)
        WriteFile(src + "/" + name, content, name.size() % 2 ? 0600 : 0644);
    for (const auto &[name, content] : c.destination)
        WriteFile(dst + "/" + name, content);
    const auto before = std::pair(StateOf(src), StateOf(dst));
    const auto trashBefore = TrashFiles(sandbox);

    const auto run =
        MakeDiskRun(src, c.listed, c.inPlace ? src : dst, c.deleteSource, c.start, c.prefix);
    const auto results = run.run();
    ASSERT_NE(std::pair(StateOf(src), StateOf(dst)), before);

    const auto offer = NewestUndo();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->copied, !c.deleteSource);
    EXPECT_EQ(offer->files, c.listed.size());
    const auto report = UndoNewestRun();
    EXPECT_EQ(report.files, c.listed.size());
    EXPECT_TRUE(report.stayed.empty()) << report.stayed.front();
    EXPECT_EQ(StateOf(src), before.first);
    EXPECT_EQ(StateOf(dst), before.second);
    // Replaced files have left the Trash, info files and all; copies taken back are in it.
    const auto trashAfter = TrashFiles(sandbox);
    for (const auto &[path, content] : trashAfter) {
        if (path.starts_with("info/") && path != "info") {
            EXPECT_TRUE(trashAfter.count("files/" + path.substr(5, path.size() - 15))) << path;
        }
    }
    if (c.deleteSource) {
        EXPECT_EQ(trashAfter, trashBefore);
    }
    EXPECT_FALSE(NewestUndo().has_value());
}

const UndoCase undoCases[] = {
    {.name = "a renumbering chain in place",
     .sources = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}},
     .listed = {"1", "2", "3"},
     .inPlace = true,
     .start = 2},
    {.name = "a ring",
     .sources = {{"1.jpg", "c1"}, {"2.jpg", "c2"}, {"3.jpg", "c3"}},
     .listed = {"3.jpg", "1.jpg", "2.jpg"},
     .inPlace = true},
    {.name = "a move into another folder",
     .sources = {{"a.jpg", "ca"}, {"b.png", "cb"}},
     .listed = {"a.jpg", "b.png"},
     .prefix = "photo"},
    {.name = "a copy",
     .sources = {{"a", "ca"}, {"b", "cb"}},
     .listed = {"a", "b"},
     .deleteSource = false},
    {.name = "a copy onto its own sources",
     .sources = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}},
     .listed = {"1", "2", "3"},
     .inPlace = true,
     .deleteSource = false,
     .start = 2},
    {.name = "a copy ring",
     .sources = {{"1", "c1"}, {"2", "c2"}},
     .listed = {"2", "1"},
     .inPlace = true,
     .deleteSource = false},
    {.name = "unrelated files replaced into the Trash",
     .sources = {{"a", "ca"}, {"b", "cb"}},
     .listed = {"a", "b"},
     .destination = {{"1", "unrelated one"}, {"2", "unrelated two"}}},
    {.name = "copies over unrelated files",
     .sources = {{"a", "ca"}},
     .listed = {"a"},
     .destination = {{"1", "unrelated"}},
     .deleteSource = false},
    {.name = "names that are no UTF-8",
     .sources = {{"\xff\xfe", "c1"}, {"caf\xe9", "c2"}},
     .listed = {"\xff\xfe", "caf\xe9"},
     .prefix = "\xe9t\xe9"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RunUndoTest, testing::ValuesIn(undoCases), CaseName<UndoCase>);

class UndoTest : public testing::Test
{
protected:
    TrashSandbox sandbox;
    std::string src = sandbox.folder("src");
    std::string dst = sandbox.folder("dst");
};

// A file changed since the run, or one whose old name another file took, stays; the others
// go back, and the report names what stayed.
TEST_F(UndoTest, LeavesChangedFilesAndTakenNamesAlone)
{
    WriteFile(src + "/a", "ca");
    WriteFile(src + "/b", "cb");
    WriteFile(src + "/c", "cc");
    MakeDiskRun(src, {"a", "b", "c"}, dst, true).run();
    WriteFile(dst + "/1", "edited", 0644, 1700000000);
    WriteFile(src + "/b", "a new file");
    const auto report = UndoNewestRun();
    EXPECT_EQ(report.files, 3u);
    EXPECT_EQ(report.stayed, (std::vector<std::string>{dst + "/1", dst + "/2"}));
    EXPECT_EQ(report.nameTaken, std::vector<std::string>{dst + "/2"});
    EXPECT_EQ(FilesIn(src), (Files{{"b", "a new file"}, {"c", "cc"}}));
    EXPECT_EQ(FilesIn(dst), (Files{{"1", "edited"}, {"2", "cb"}}));
    EXPECT_FALSE(NewestUndo().has_value());
}

// Rewritten in place with its size, mode and time as they were, a file differs only by its
// status time: it stays all the same.
TEST_F(UndoTest, LeavesAFileRewrittenWithItsTimeRestored)
{
    WriteFile(src + "/a", "ca");
    WriteFile(src + "/b", "cb");
    MakeDiskRun(src, {"a", "b"}, dst, true).run();
    WriteFile(dst + "/1", "xy");
    const auto report = UndoNewestRun();
    EXPECT_EQ(report.files, 2u);
    EXPECT_EQ(report.stayed, std::vector<std::string>{dst + "/1"});
    EXPECT_EQ(FilesIn(src), (Files{{"b", "cb"}}));
    EXPECT_EQ(FilesIn(dst), (Files{{"1", "xy"}}));
}

// Undo after undo takes the runs back newest first.
TEST_F(UndoTest, TwoUndosTakeBackTwoRuns)
{
    WriteFile(src + "/a", "ca");
    WriteFile(src + "/b", "cb");
    MakeDiskRun(src, {"a", "b"}, dst, true).run();
    MakeDiskRun(dst, {"1", "2"}, dst, true, 5, "x").run();
    EXPECT_EQ(FilesIn(dst), (Files{{"x5", "ca"}, {"x6", "cb"}}));
    EXPECT_TRUE(UndoNewestRun().stayed.empty());
    EXPECT_EQ(FilesIn(dst), (Files{{"1", "ca"}, {"2", "cb"}}));
    EXPECT_TRUE(UndoNewestRun().stayed.empty());
    EXPECT_EQ(FilesIn(src), (Files{{"a", "ca"}, {"b", "cb"}}));
    EXPECT_TRUE(FilesIn(dst).empty());
    EXPECT_FALSE(NewestUndo().has_value());
}

// A run that changed nothing is no run to take back.
TEST_F(UndoTest, ARunThatMovedNothingKeepsNoRecord)
{
    MakeDiskRun(src, {"gone"}, dst, true).run();
    EXPECT_FALSE(NewestUndo().has_value());
    EXPECT_FALSE(
        std::filesystem::exists(EnginePlaces::current().stateFolder + "/" + HistoryFolderName));
}

// An undo whose journal was left by a kill is finished at the next start.
TEST_F(UndoTest, AnUndoCutOffIsFinishedAtTheNextStart)
{
    WriteFile(src + "/1", "c1");
    WriteFile(src + "/2", "c2");
    MakeDiskRun(src, {"1", "2"}, src, true, 2).run();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies at the undo's first rename of a file, after its journal is written.
        UndoNewestRun([](std::size_t) { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(RecoverCutOffRuns(), 1);
    EXPECT_EQ(FilesIn(src), (Files{{"1", "c1"}, {"2", "c2"}}));
    EXPECT_FALSE(NewestUndo().has_value());
}

// A run killed half way and finished by the next start is a run like any other: the start
// says so, and an undo takes all of it back, what the run did and what the start did.
TEST_F(UndoTest, ARunFinishedAtTheNextStartIsUndoneWhole)
{
    std::vector<std::string> names;
    Files before;
    for (int n = 0; n < 20; ++n) {
        names.push_back("f" + std::to_string(n));
        WriteFile(src + "/" + names.back(), "c" + std::to_string(n));
        before[names.back()] = "c" + std::to_string(n);
    }
    const auto run = MakeDiskRun(src, names, dst, true);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunBatch(run.settings, run.sources, [](std::size_t position) {
            if (position == 7)
                ::_exit(0);
        });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(FilesIn(src).size(), 12u);

    std::vector<RecoveredRun> recovered;
    EXPECT_EQ(RecoverCutOffRuns(PosixCalls::system(), &recovered), 1);
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].end, RecoveredRun::End::Finished);
    EXPECT_EQ(recovered[0].files, 20u);
    EXPECT_EQ(recovered[0].sourceFolder, src + "/");
    EXPECT_EQ(recovered[0].destFolder, dst + "/");
    EXPECT_EQ(recovered[0].undoError, 0);
    EXPECT_TRUE(FilesIn(src).empty());

    const auto offer = NewestUndo();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->files, 20u);
    EXPECT_TRUE(UndoNewestRun().stayed.empty());
    EXPECT_EQ(FilesIn(src), before);
    EXPECT_TRUE(FilesIn(dst).empty());
}

// A move across volumes goes back across them.
TEST_F(UndoTest, AMoveAcrossVolumesGoesBack)
{
    RunInPrivateMountNamespace([this] {
        const auto other = sandbox.folder("other");
        if (const auto refused = MountTmpfs(other, "4m"); !refused.empty())
            GTEST_SKIP() << refused;
        ScopedUnmount unmount(other);
        WriteFile(src + "/a", "ca");
        WriteFile(src + "/b", "cb", 0600, 1500000000);
        const auto before = StateOf(src);
        MakeDiskRun(src, {"a", "b"}, other, true).run();
        EXPECT_TRUE(FilesIn(src).empty());
        EXPECT_TRUE(UndoNewestRun().stayed.empty());
        EXPECT_EQ(StateOf(src), before);
        EXPECT_TRUE(FilesIn(other).empty());
    });
}

// On a volume that takes both cases for one name, a rename that changes only the case goes
// back to the case it had.
TEST_F(UndoTest, ACaseOnlyRenameOnExfatGoesBack)
{
    RunInPrivateMountNamespace([this] {
        const auto volume = sandbox.folder("exfat");
        if (const auto why = MountExfat(sandbox.root() + "/exfat.img", 8 << 20, volume);
            !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        WriteFile(volume + "/IMG1.JPG", "c1");
        WriteFile(volume + "/IMG2.JPG", "c2");
        MakeDiskRun(volume, {"IMG1.JPG", "IMG2.JPG"}, volume, true, 1, "img").run();
        ASSERT_EQ(FilesIn(volume), (Files{{"img1.jpg", "c1"}, {"img2.jpg", "c2"}}));
        const auto report = UndoNewestRun();
        EXPECT_EQ(report.files, 2u);
        EXPECT_TRUE(report.stayed.empty());
        EXPECT_EQ(FilesIn(volume), (Files{{"IMG1.JPG", "c1"}, {"IMG2.JPG", "c2"}}));
    });
}

// The run's folders and the Trash on a volume without the no-replace flag of rename(2), as
// several FUSE ones are; the state folder on another.
int renameWithoutNoReplace(int fromFolder, const char *from, int toFolder, const char *to,
                           unsigned int flags)
{
    const auto &state = EnginePlaces::current().stateFolder;
    if ((flags & RENAME_NOREPLACE) && !PathAt(toFolder, to).starts_with(state)) {
        errno = EINVAL;
        return -1;
    }
    return PosixCalls::system().rename(fromFolder, from, toFolder, to, flags);
}

struct ReplacedCase
{
    const char *name;
    bool withoutNoReplace = false;
    // What changes between the run and its undo.
    void (*meanwhile)(const std::string &src, const std::string &dst) = nullptr;
    Files src = {};
    Files dst = {};
    std::vector<std::string> stayed = {}; // names in dst
    std::vector<std::string> nameTaken = {};
    std::vector<std::pair<std::string, int>> notRestored = {};
    Files trashed = {}; // the home trash's files/ after the undo
};

class ReplacedFileTest : public testing::TestWithParam<ReplacedCase>
{
protected:
    TrashSandbox sandbox;
    std::string src = sandbox.folder("src");
    std::string dst = sandbox.folder("dst");
};

// The file a run replaced comes back from the Trash once the run's file has left its name;
// where it cannot, it stays in the Trash and the report says why.
TEST_P(ReplacedFileTest, ComesBackOrIsNamed)
{
    const auto &c = GetParam();
    WriteFile(src + "/a", "ca");
    WriteFile(src + "/b", "cb");
    WriteFile(dst + "/1", "unrelated");
    MakeDiskRun(src, {"a", "b"}, dst, true).run();
    ASSERT_EQ(FilesIn(sandbox.homeTrash() + "/files"), (Files{{"1", "unrelated"}}));
    if (c.meanwhile)
        c.meanwhile(src, dst);
    auto calls = PosixCalls::system();
    if (c.withoutNoReplace)
        calls.rename = renameWithoutNoReplace;
    const auto report = UndoNewestRun({}, calls);
    EXPECT_EQ(FilesIn(src), c.src);
    EXPECT_EQ(FilesIn(dst), c.dst);
    const auto inDst = [this](const std::vector<std::string> &names) {
        std::vector<std::string> paths;
        for (const auto &name : names)
            paths.push_back(dst + "/" + name);
        return paths;
    };
    EXPECT_EQ(report.stayed, inDst(c.stayed));
    EXPECT_EQ(report.nameTaken, inDst(c.nameTaken));
    std::vector<std::pair<std::string, int>> notRestored;
    for (const auto &failure : report.notRestored)
        notRestored.emplace_back(failure.path, failure.error);
    std::vector<std::pair<std::string, int>> expected;
    for (const auto &[name, error] : c.notRestored)
        expected.emplace_back(dst + "/" + name, error);
    EXPECT_EQ(notRestored, expected);
    EXPECT_EQ(FilesIn(sandbox.homeTrash() + "/files"), c.trashed);
    EXPECT_EQ(FilesIn(sandbox.homeTrash() + "/info").size(), c.trashed.size());
}

void takeOldName(const std::string &src, const std::string &)
{
    WriteFile(src + "/a", "a new file");
}

void changeRunFile(const std::string &, const std::string &dst)
{
    WriteFile(dst + "/1", "edited", 0644, 1700000000);
}

const ReplacedCase replacedCases[] = {
    {.name = "comes back", .src = {{"a", "ca"}, {"b", "cb"}}, .dst = {{"1", "unrelated"}}},
    {.name = "comes back without the no-replace flag",
     .withoutNoReplace = true,
     .src = {{"a", "ca"}, {"b", "cb"}},
     .dst = {{"1", "unrelated"}}},
    {.name = "stays where the file of the run keeps its name",
     .meanwhile = takeOldName,
     .src = {{"a", "a new file"}, {"b", "cb"}},
     .dst = {{"1", "ca"}},
     .stayed = {"1"},
     .nameTaken = {"1"},
     .notRestored = {{"1", EEXIST}},
     .trashed = {{"1", "unrelated"}}},
    {.name = "stays where the file of the run keeps its name without the no-replace flag",
     .withoutNoReplace = true,
     .meanwhile = takeOldName,
     .src = {{"a", "a new file"}, {"b", "cb"}},
     .dst = {{"1", "ca"}},
     .stayed = {"1"},
     .nameTaken = {"1"},
     .notRestored = {{"1", EEXIST}},
     .trashed = {{"1", "unrelated"}}},
    {.name = "stays where the file of the run changed since",
     .meanwhile = changeRunFile,
     .src = {{"b", "cb"}},
     .dst = {{"1", "edited"}},
     .stayed = {"1"},
     .notRestored = {{"1", EEXIST}},
     .trashed = {{"1", "unrelated"}}},
};

INSTANTIATE_TEST_SUITE_P(Undo, ReplacedFileTest, testing::ValuesIn(replacedCases),
                         CaseName<ReplacedCase>);

struct CutUndoCase
{
    const char *name;
    std::map<std::string, std::string> sources;
    std::vector<std::string> listed;
    std::map<std::string, std::string> destination = {};
    bool inPlace = false;
    bool deleteSource = true;
    std::int32_t start = 1;
};

class CutUndoTest : public testing::TestWithParam<CutUndoCase>
{
};

// An undo killed before any of its system calls is, at the next start, either finished or
// not begun (and then still there to take back): nothing lost, nothing hidden.
TEST_P(CutUndoTest, EndsUndoneOrUntouched)
{
    const auto &c = GetParam();
    for (long n = 0;; ++n) {
        SCOPED_TRACE("killed before call " + std::to_string(n));
        TrashSandbox sandbox;
        const auto src = sandbox.folder("src");
        const auto dst = sandbox.folder("dst");
        for (const auto &[name, content] : c.sources)
            WriteFile(src + "/" + name, content);
        for (const auto &[name, content] : c.destination)
            WriteFile(dst + "/" + name, content);
        const auto before = std::pair(StateOf(src), StateOf(dst));
        MakeDiskRun(src, c.listed, c.inPlace ? src : dst, c.deleteSource, c.start).run();
        const auto afterRun = std::pair(StateOf(src), StateOf(dst));
        const auto end = RunCutOff(n, [] { UndoNewestRun({}, CountedCalls::posix()); });
        ASSERT_NE(end, CutOffEnd::Failed);
        RecoverCutOffRuns();
        const auto now = std::pair(StateOf(src), StateOf(dst));
        if (now == afterRun) {
            EXPECT_TRUE(NewestUndo().has_value());
            EXPECT_TRUE(UndoNewestRun().stayed.empty());
            EXPECT_EQ(std::pair(StateOf(src), StateOf(dst)), before);
        } else {
            EXPECT_EQ(now, before);
        }
        for (const auto &[path, content] : TrashFiles(sandbox)) {
            if (path.starts_with("info/")) {
                EXPECT_TRUE(TrashFiles(sandbox).count("files/" + path.substr(5, path.size() - 15)))
                    << path << " holds: " << content;
            }
        }
        if (end == CutOffEnd::Finished || HasFailure())
            break;
    }
}

const CutUndoCase cutUndoCases[] = {
    {.name = "a ring",
     .sources = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}},
     .listed = {"3", "1", "2"},
     .inPlace = true},
    {.name = "a move over an unrelated file",
     .sources = {{"a", "ca"}, {"b", "cb"}},
     .listed = {"a", "b"},
     .destination = {{"2", "unrelated"}}},
    {.name = "a copy onto its own sources",
     .sources = {{"1", "c1"}, {"2", "c2"}},
     .listed = {"1", "2"},
     .inPlace = true,
     .deleteSource = false,
     .start = 2},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CutUndoTest, testing::ValuesIn(cutUndoCases),
                         CaseName<CutUndoCase>);

} // namespace
