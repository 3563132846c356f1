// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/PosixFileSystem.h"

#include "RunInvariant.h"
#include "RunOnDisk.h"
#include "engine/plan/TempName.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/FolderNames.h"
#include "support/CaseName.h"
#include "support/OutcomeCodes.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Injected calls cannot capture, so they count in these.
int callCount = 0;

// True when any entry directly in folder, not below it, starts with TempNamePrefix. Used after
// failures to check that no staged copy was left.
bool anyTemporaryIn(const std::string &folder)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(TempNamePrefix))
            return true;
    }
    return false;
}

// The first call really copies 3 bytes, ignoring the size asked, so the temporary holds part of
// the data; every later call fails with ENOSPC. SetUp resets callCount.
ssize_t copySomeThenDiskFull(int in, int out, size_t)
{
    if (callCount++ == 0)
        return ::copy_file_range(in, nullptr, out, nullptr, 3, 0);
    errno = ENOSPC;
    return -1;
}

// EXDEV makes the copy fall back to reading and writing, as CopyFallsBackToReadAndWrite checks.
ssize_t copyNotSupported(int, int, size_t)
{
    errno = EXDEV;
    return -1;
}

// Every rename of a file that is not a temporary looks like a move to another volume.
int renameAcrossVolumes(int fromFolder, const char *from, int toFolder, const char *to,
                        unsigned int flags)
{
    // Renames whose source contains TempNamePrefix go to the real call, so a move can still stage
    // a copy and rename it into place.
    if (std::string_view(from).find(TempNamePrefix) == std::string_view::npos) {
        errno = EXDEV;
        return -1;
    }
    return PosixCalls::system().rename(fromFolder, from, toFolder, to, flags);
}

int renameWithoutNoReplace(int fromFolder, const char *from, int toFolder, const char *to,
                           unsigned int flags)
{
    // Any flag, such as a no-replace request, is refused with EINVAL. Without flags this is a
    // plain renameat, which replaces an existing target.
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

int fsyncFails(int)
{
    errno = EIO;
    return -1;
}

// Removing the source fails; removing anything else works.
int unlinkSourceFails(int folder, const char *path)
{
    // Matched by the end of the path passed, so only a file named source is refused.
    if (std::string_view(path).ends_with("/source")) {
        errno = EACCES;
        return -1;
    }
    return ::unlinkat(folder, path, 0);
}

class PosixFileSystemTest : public ::testing::Test
{
protected:
    // Resets the count shared by the injected calls, so one test's calls do not carry into the
    // next.
    void SetUp() override { callCount = 0; }

    std::string at(const std::string &name) const { return folder.path() + "/" + name; }

    TempFolder folder;
    // Starts as the real calls; each test swaps what it needs before building its PosixFileSystem
    // from them.
    PosixCalls calls = PosixCalls::system();
};

TEST_F(PosixFileSystemTest, FullDiskDuringCopyKeepsTheOldTargetWhole)
{
    calls.copyFileRange = copySomeThenDiskFull;
    PosixFileSystem fs(calls);
    folder.write("source", "new content");
    folder.write("target", "old content");
    EXPECT_EQ(fs.copy(at("source"), at("target"), Replace::Allowed), ENOSPC);
    // The error is reported, the old target keeps its full content, and the partial temporary is
    // gone.
    EXPECT_EQ(ReadFile(at("target")), "old content");
    EXPECT_FALSE(anyTemporaryIn(folder.path()));
}

TEST_F(PosixFileSystemTest, FullDiskDuringCopyLeavesNoPartialNewFile)
{
    calls.copyFileRange = copySomeThenDiskFull;
    PosixFileSystem fs(calls);
    folder.write("source", "new content");
    EXPECT_EQ(fs.copy(at("source"), at("target"), Replace::Allowed), ENOSPC);
    // With no old target, the failure leaves no target name at all.
    EXPECT_FALSE(std::filesystem::exists(at("target")));
    EXPECT_FALSE(anyTemporaryIn(folder.path()));
}

TEST_F(PosixFileSystemTest, CopyFallsBackToReadAndWrite)
{
    calls.copyFileRange = copyNotSupported;
    PosixFileSystem fs(calls);
    // 300000 bytes, so the fallback has to carry more than a few bytes intact.
    const std::string big(300000, 'x');
    folder.write("source", big);
    EXPECT_EQ(fs.copy(at("source"), at("target"), Replace::Allowed), 0);
    EXPECT_EQ(ReadFile(at("target")), big);
}

TEST_F(PosixFileSystemTest, CopyWithoutReplaceRefusesAnExistingTarget)
{
    PosixFileSystem fs;
    folder.write("source", "new");
    folder.write("target", "old");
    // With Replace::Never, an existing target yields EEXIST and keeps its old content.
    EXPECT_EQ(fs.copy(at("source"), at("target"), Replace::Never), EEXIST);
    EXPECT_EQ(ReadFile(at("target")), "old");
}

TEST_F(PosixFileSystemTest, MoveAcrossVolumesCopiesThenRemovesTheSource)
{
    calls.rename = renameAcrossVolumes;
    PosixFileSystem fs(calls);
    folder.write("source", "content");
    // A mode other than the default, so the check below shows the move carried it over.
    ASSERT_EQ(::chmod(at("source").c_str(), 0604), 0);
    EXPECT_EQ(fs.move(at("source"), at("target"), Replace::Never), 0);
    EXPECT_FALSE(std::filesystem::exists(at("source")));
    EXPECT_EQ(ReadFile(at("target")), "content");
    struct stat st;
    ASSERT_EQ(::stat(at("target").c_str(), &st), 0);
    // Only the permission and special bits are compared.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_FALSE(anyTemporaryIn(folder.path()));
}

struct MoveAcrossVolumesFailsCleanlyCase
{
    const char *name;
    int (*fsync)(int);
    int (*unlink)(int, const char *);
    int error;
};

// One case makes the flush fail with EIO; the other fails only the source's removal, with EACCES.
// All other calls are real.
const MoveAcrossVolumesFailsCleanlyCase MoveAcrossVolumesFailsCleanlyCases[] = {
    {"flush fails", fsyncFails, PosixCalls::system().unlink, EIO},
    {"source cannot be removed", ::fsync, unlinkSourceFails, EACCES},
};

class MoveAcrossVolumesFailsCleanly
    : public PosixFileSystemTest,
      public ::testing::WithParamInterface<MoveAcrossVolumesFailsCleanlyCase>
{
};

TEST_P(MoveAcrossVolumesFailsCleanly, Case)
{
    const MoveAcrossVolumesFailsCleanlyCase &c = GetParam();
    // A folder of its own rather than the fixture's, with source taking the path returned by
    // write.
    TempFolder here;
    auto failing = calls;
    failing.rename = renameAcrossVolumes;
    failing.fsync = c.fsync;
    failing.unlink = c.unlink;
    PosixFileSystem fs(failing);
    const auto source = here.write("source", "content");
    // In both cases the move reports the error and leaves things as they were: the source stays,
    // no target, no temporary.
    EXPECT_EQ(fs.move(source, here.path() + "/target", Replace::Allowed), c.error);
    EXPECT_EQ(ReadFile(source), "content");
    EXPECT_FALSE(std::filesystem::exists(here.path() + "/target"));
    EXPECT_FALSE(anyTemporaryIn(here.path()));
}

INSTANTIATE_TEST_SUITE_P(PosixFileSystemTest, MoveAcrossVolumesFailsCleanly,
                         ::testing::ValuesIn(MoveAcrossVolumesFailsCleanlyCases),
                         CaseName<MoveAcrossVolumesFailsCleanlyCase>);

TEST_F(PosixFileSystemTest, NoReplaceWorksWhereTheFlagIsMissing)
{
    calls.rename = renameWithoutNoReplace;
    PosixFileSystem fs(calls);
    folder.write("a", "ca");
    folder.write("b", "cb");
    // Even where rename refuses the no-replace flag, Never answers EEXIST for the existing b and
    // still moves a to the free c.
    EXPECT_EQ(fs.move(at("a"), at("b"), Replace::Never), EEXIST);
    EXPECT_EQ(fs.move(at("a"), at("c"), Replace::Never), 0);
    EXPECT_EQ(ReadFile(at("b")), "cb");
    EXPECT_EQ(ReadFile(at("c")), "ca");
}

static int renameFailsOverAFile(int fromFolder, const char *from, int toFolder, const char *to,
                                unsigned int flags)
{
    // Only a rename with no flags fails, with EIO; flagged renames go through renameat2.
    if (flags == 0) {
        errno = EIO;
        return -1;
    }
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

// A rename allowed to replace the target that fails says so, and changes nothing.
TEST_F(PosixFileSystemTest, AFailedReplacingRenameIsReported)
{
    calls.rename = renameFailsOverAFile;
    PosixFileSystem fs(calls);
    folder.write("a", "ca");
    folder.write("b", "cb");
    EXPECT_EQ(fs.move(at("a"), at("b"), Replace::Allowed), EIO);
    EXPECT_EQ(ReadFile(at("a")), "ca");
    EXPECT_EQ(ReadFile(at("b")), "cb");
}

TEST_F(PosixFileSystemTest, MoveOntoAnotherLinkOfTheFileLeavesOnlyTheTarget)
{
    PosixFileSystem fs;
    folder.write("a", "content");
    // a and 1 are two links of one file. rename(2) leaves both names when they name the same file,
    // so the checks below show that move removes a itself.
    ASSERT_EQ(::link(at("a").c_str(), at("1").c_str()), 0);
    EXPECT_EQ(fs.move(at("a"), at("1"), Replace::Never), EEXIST);
    EXPECT_TRUE(std::filesystem::exists(at("a")));
    EXPECT_EQ(fs.move(at("a"), at("1"), Replace::Allowed), 0);
    EXPECT_FALSE(std::filesystem::exists(at("a")));
    EXPECT_EQ(ReadFile(at("1")), "content");
}

struct ExistsAndRemoveCase
{
    const char *name;
    bool exists;
};

// exists is true for a regular file and for a link to one, and false for a folder, a dangling link
// and a missing name.
const ExistsAndRemoveCase ExistsAndRemoveCases[] = {
    {.name = "file", .exists = true},     {.name = "folder", .exists = false},
    {.name = "link", .exists = true},     {.name = "dangling", .exists = false},
    {.name = "missing", .exists = false},
};

class ExistsAndRemove : public PosixFileSystemTest,
                        public ::testing::WithParamInterface<ExistsAndRemoveCase>
{
};

TEST_P(ExistsAndRemove, Case)
{
    const ExistsAndRemoveCase &c = GetParam();
    PosixFileSystem fs;
    folder.write("file", "x");
    std::filesystem::create_directory(at("folder"));
    // Link targets are relative, so they resolve inside the test folder.
    ASSERT_EQ(::symlink("file", at("link").c_str()), 0);
    ASSERT_EQ(::symlink("missing", at("dangling").c_str()), 0);
    EXPECT_EQ(fs.exists(at(c.name)), c.exists);
    // Removing a missing name counts as success; a folder is refused with EISDIR.
    EXPECT_EQ(fs.remove(at("missing")), 0);
    EXPECT_EQ(fs.remove(at("folder")), EISDIR);
    EXPECT_EQ(fs.remove(at("file")), 0);
    EXPECT_FALSE(std::filesystem::exists(at("file")));
}

INSTANTIATE_TEST_SUITE_P(PosixFileSystemTest, ExistsAndRemove,
                         ::testing::ValuesIn(ExistsAndRemoveCases), CaseName<ExistsAndRemoveCase>);

TEST_F(PosixFileSystemTest, NameKeysFollowTheFolderNotItsSpelling)
{
    PosixFileSystem fs;
    folder.write("Name", "x");
    const auto key = fs.nameKey(at("Name"), PathRole::Source);
    // The "./" and "//" spellings of one path key alike. A name differing only in case, or a
    // longer name, keys differently.
    EXPECT_EQ(fs.nameKey(folder.path() + "/./Name", PathRole::Target), key);
    EXPECT_EQ(fs.nameKey(folder.path() + "//Name", PathRole::Target), key);
    EXPECT_NE(fs.nameKey(at("name"), PathRole::Target), key);
    EXPECT_NE(fs.nameKey(at("Name2"), PathRole::Target), key);
}

// A source's identity comes from its own folder's listing, whichever folders were listed
// before it: here a third folder after two that are kept at hand.
TEST_F(PosixFileSystemTest, ASourceIsKnownByItsOwnFoldersListing)
{
    PosixFileSystem fs;
    folder.folder("a");
    folder.folder("b");
    folder.folder("c");
    const auto a = folder.write("a/f"), c = folder.write("c/f");
    FileIdentity id;
    // id is overwritten by the second call, and its inode must be c/f's, not a/f's.
    ASSERT_EQ(fs.identifySource(a, at("b/t"), true, id), 0);
    ASSERT_EQ(fs.identifySource(c, at("b/t"), true, id), 0);
    struct stat st;
    ASSERT_EQ(::stat(c.c_str(), &st), 0);
    EXPECT_EQ(id.inode, st.st_ino);
}

// Looked up together, by folder, sources are known as each is alone: regular files by the
// listing, and a folder, a link, a missing name and a file moved elsewhere by a look.
TEST_F(PosixFileSystemTest, SourcesIdentifiedTogetherAreKnownAsEachAlone)
{
    folder.folder("a");
    folder.folder("b");
    folder.folder("a/sub");
    // By index: 0 a/f1, 1 b/f2, 2 folder a/sub, 3 a/f3, 4 link a/l, 5 missing a/missing, 6 b/f4.
    const std::vector<std::string> sources = {
        folder.write("a/f1"), folder.write("b/f2"),           at("a/sub"),
        folder.write("a/f3"), folder.link(at("a/f1"), "a/l"), at("a/missing"),
        folder.write("b/f4")};
    std::vector<std::string> targets(sources.size(), at("b/t"));
    targets[3] = "/proc/t"; // another volume: only a look tells
    PosixFileSystem together, alone;
    std::vector<FileIdentity> ids;
    ASSERT_EQ(together.identifySources(sources, targets, true, ids), 0);
    ASSERT_EQ(ids.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        FileIdentity id;
        (void)alone.identifySource(sources[i], targets[i], true, id);
        EXPECT_EQ(ids[i], id) << sources[i];
    }
    EXPECT_TRUE(ids[2].folder);
    EXPECT_FALSE(ids[5].exists());
}

// Keyed as a list, paths are equal exactly where their keys one by one are: each spelling
// of a folder, a missing folder, another folder and the working folder.
// Folders opened for a listing, counted from the thread that reads them ahead too.
std::mutex openedMutex;
// Keyed by the exact string passed to opendir, so two spellings of one folder would count as two.
std::map<std::string, int> openedFolders;

// The mutex guards only the map; the real opendir runs outside it.
DIR *countedOpendir(const char *path)
{
    {
        const std::lock_guard lock(openedMutex);
        ++openedFolders[path];
    }
    return ::opendir(path);
}

struct ListedOnceCase
{
    const char *name;
    std::vector<const char *> sources; // beside the folders "a" and "b"
    const char *destination;           // ending in "/" as a run's does
};

// Sources are relative to the fixture folder. Only the last two cases read from or write into b.
const ListedOnceCase ListedOnceCases[] = {
    {.name = "in place", .sources = {"a/f1", "a/f2", "a/f3"}, .destination = "a/"},
    {.name = "into another folder", .sources = {"a/f1", "a/f2"}, .destination = "b/"},
    {.name = "from two folders", .sources = {"a/f1", "b/f2", "a/f3"}, .destination = "b/"},
};

class ListedOnce : public PosixFileSystemTest, public ::testing::WithParamInterface<ListedOnceCase>
{
};

// A run's folders are listed while it plans, each once whatever its spelling, and the
// listings read ahead are the ones that name its sources.
TEST_P(ListedOnce, Case)
{
    const auto &c = GetParam();
    folder.folder("a");
    folder.folder("b");
    std::vector<std::string> sources;
    for (const auto *source : c.sources)
        sources.push_back(folder.write(source));
    auto counting = calls;
    counting.opendir = countedOpendir;
    // Global, so each instance starts from an empty count.
    openedFolders.clear();
    PosixFileSystem fs(counting);
    TBatchSettings settings;
    settings.Rule.Prefix = "n";
    // Count equals the number of sources, so the rule numbers every one.
    settings.Rule.Count = int(sources.size());
    settings.DestFolder = at(c.destination);
    // The run's folders are read ahead first; RecordBatch then identifies the sources with the
    // same fs.
    fs.listAhead(RunFolders(settings, sources));
    const auto record = RecordBatch(settings, sources, fs);
    for (const auto &[opened, times] : openedFolders)
        EXPECT_EQ(times, 1) << opened;
    // a is opened under this spelling, without the trailing slash the "in place" destination has.
    EXPECT_TRUE(openedFolders.contains(at("a")));
    ASSERT_EQ(record.sourceIds.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        struct stat st;
        ASSERT_EQ(::stat(sources[i].c_str(), &st), 0);
        // Each recorded identity must carry the inode the source really has.
        EXPECT_EQ(record.sourceIds[i].inode, st.st_ino) << sources[i];
    }
}

INSTANTIATE_TEST_SUITE_P(PosixFileSystemTest, ListedOnce, ::testing::ValuesIn(ListedOnceCases),
                         CaseName<ListedOnceCase>);

TEST_F(PosixFileSystemTest, KeysOfAListAgreeWithTheKeyOfEachPath)
{
    folder.write("Name", "x");
    folder.folder("sub");
    // Spellings of Name via ".", "//" and "sub/..", a name differing in case, repeated entries
    // such as sub/Name and missing/a, relative names resolved from the working folder, and the
    // folder itself via "sub/.." and a trailing "/".
    const std::vector<std::string> paths = {at("Name"),         folder.path() + "/./Name",
                                            at("name"),         folder.path() + "//Name",
                                            at("sub/Name"),     at("sub/../Name"),
                                            at("Name2"),        at("sub/Name"),
                                            at("missing/a"),    at("missing//a"),
                                            at("missing/a"),    "Name",
                                            "./Name",           at("sub/.."),
                                            folder.path() + "/"};
    // Separate instances keep the list keying and the single keying apart.
    PosixFileSystem listed, single;
    NameKeys keys;
    listed.nameKeys(paths, PathRole::Source, keys);
    ASSERT_EQ(keys.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = 0; j < paths.size(); ++j) {
            // For every pair, list keys are equal exactly when the single keys are.
            EXPECT_EQ(keys[i] == keys[j], single.nameKey(paths[i], PathRole::Source) ==
                                              single.nameKey(paths[j], PathRole::Source))
                << paths[i] << " and " << paths[j];
        }
    }
}

} // namespace

namespace {

ssize_t writesNothing(int, const void *, size_t)
{
    // Reports success while taking no bytes.
    return 0;
}

int fstatFails(int, struct stat *)
{
    errno = EIO;
    return -1;
}

int closeFails(int fd)
{
    ::close(fd);
    errno = EIO;
    return -1;
}

int openTemporaryFails(int folder, const char *path, int flags, mode_t mode)
{
    // Only opens of temporaries fail, with ENOSPC; the source still opens.
    if (std::string_view(path).find(TempNamePrefix) != std::string_view::npos) {
        errno = ENOSPC;
        return -1;
    }
    return ::openat(folder, path, flags, mode);
}

// Another regular file takes the source's name between the copy's look at it and its open.
int openSwappingTheSource(int folder, const char *path, int flags, mode_t mode)
{
    // Only the read-only open of the source triggers the swap: a new file is written beside it and
    // renamed over it, so the file opened is not the one looked at.
    if (std::string_view(path).ends_with("/source") && (flags & O_ACCMODE) == O_RDONLY) {
        const auto other = std::string(path) + ".other";
        WriteFile(other, "someone else's");
        std::filesystem::rename(other, path);
    }
    return ::openat(folder, path, flags, mode);
}

struct FailingCall
{
    const char *name;
    void (*inject)(PosixCalls &calls);
    int error;
};

// Lets gtest print a parameter by its name.
void PrintTo(const FailingCall &c, std::ostream *os)
{
    *os << c.name;
}

class CopyWithAFailingCall : public testing::TestWithParam<FailingCall>
{
};

// Each call a copy makes may fail: the copy reports it, the old target stays whole and no
// temporary is left. A write that writes nothing is a failure, not a reason to loop; a file
// opened that is not the one looked at is never copied.
TEST_P(CopyWithAFailingCall, KeepsTheTargetAndLeavesNoTemporary)
{
    auto calls = PosixCalls::system();
    GetParam().inject(calls);
    PosixFileSystem fs(calls);
    TempFolder folder;
    const auto source = folder.write("source", "new content");
    const auto target = folder.write("target", "old content");
    EXPECT_EQ(fs.copy(source, target, Replace::Allowed), GetParam().error);
    EXPECT_EQ(ReadFile(target), "old content");
    EXPECT_FALSE(anyTemporaryIn(folder.path()));
}

// Case names are written as identifiers because gtest builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Calls, CopyWithAFailingCall,
    testing::Values(
        FailingCall{.name = "WriteWritesNothing",
                    .inject =
                        [](PosixCalls &c) {
                            // copy_file_range is made unsupported so that the copy reaches write.
                            c.copyFileRange = copyNotSupported;
                            c.write = writesNothing;
                        },
                    .error = EIO},
        FailingCall{
            .name = "Fstat", .inject = [](PosixCalls &c) { c.fstat = fstatFails; }, .error = EIO},
        FailingCall{
            .name = "Fsync", .inject = [](PosixCalls &c) { c.fsync = fsyncFails; }, .error = EIO},
        FailingCall{
            .name = "Close", .inject = [](PosixCalls &c) { c.close = closeFails; }, .error = EIO},
        FailingCall{.name = "OpenTemporary",
                    .inject = [](PosixCalls &c) { c.open = openTemporaryFails; },
                    .error = ENOSPC},
        FailingCall{.name = "OpenFindsAnotherFileAtTheSource",
                    .inject = [](PosixCalls &c) { c.open = openSwappingTheSource; },
                    .error = EINVAL}),
    [](const testing::TestParamInfo<FailingCall> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A probe of a process that is gone may go; one of a live process, or another name, stays.
TEST(FolderNames, StaleProbesAreThoseOfProcessesThatAreGone)
{
    // The child exits at once and is reaped by waitpid, so no live process has its pid for the
    // first check.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto pid = [](pid_t p) { return std::to_string(p); };
    const auto calls = PosixCalls::system();
    // Only ".quillory-" followed by a gone pid and two more fields is stale. Our own live pid, a
    // hex field, a missing last field or a missing leading dot all stay.
    EXPECT_TRUE(IsStaleProbe(calls, ".quillory-" + pid(child) + "-0-123"));
    EXPECT_FALSE(IsStaleProbe(calls, ".quillory-" + pid(::getpid()) + "-0-123"));
    EXPECT_FALSE(IsStaleProbe(calls, ".quillory-0123456789abcdef-0"));
    EXPECT_FALSE(IsStaleProbe(calls, ".quillory-" + pid(child) + "-0"));
    EXPECT_FALSE(IsStaleProbe(calls, "quillory-" + pid(child) + "-0-123"));
}

int killNotPermitted(pid_t, int)
{
    // EPERM from kill means the process exists but refuses the signal.
    errno = EPERM;
    return -1;
}

// A process of another user refuses our signal yet lives: its probe is not stale.
TEST(FolderNames, AProbeOfAProcessThatRefusesTheSignalStays)
{
    auto calls = PosixCalls::system();
    calls.kill = killNotPermitted;
    EXPECT_FALSE(IsStaleProbe(calls, ".quillory-1-0-123"));
}

} // namespace

namespace {

// Ordered log of flushes and temporary renames, shared by the injected calls.
std::vector<std::string> events;

int syncfsLogged(int fd)
{
    events.push_back("flush");
    return ::syncfs(fd);
}

int fsyncLogged(int fd)
{
    struct stat st;
    // Only regular files are logged, so flushing a folder does not count as flushing data.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        events.push_back("flush");
    return ::fsync(fd);
}

int renameLogged(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    // Renames whose source contains "/.quillory-" are taken to be staged temporaries.
    if (std::string_view(from).find("/.quillory-") != std::string_view::npos)
        events.push_back("rename temporary");
    return PosixCalls::system().rename(fromFolder, from, toFolder, to, flags);
}

// A copy's data is on disk before its name becomes visible, however the run batches it.
TEST(StagedCopies, AreFlushedBeforeTheyTakeTheirNames)
{
    TempFolder sources, destination;
    sources.write("a", "ca");
    sources.write("b", "cb");
    auto calls = PosixCalls::system();
    calls.syncfs = syncfsLogged;
    calls.fsync = fsyncLogged;
    calls.rename = renameLogged;
    PosixFileSystem fs(calls);
    events.clear();
    // This fs is passed in so that the run uses the logging calls.
    const auto results =
        MakeDiskRun(sources.path(), {"a", "b"}, destination.path(), false).run(&fs);
    EXPECT_EQ(OutcomeCodes(results), "CC");
    const auto firstRename = std::find(events.begin(), events.end(), "rename temporary");
    ASSERT_NE(firstRename, events.end());
    // At least one flush must come before the first temporary is renamed.
    EXPECT_NE(std::find(events.begin(), firstRename, "flush"), firstRename)
        << "a copy took its name before any flush";
}

} // namespace
