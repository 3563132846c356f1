// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// An unrelated file that bears a target name goes to the Trash, where any file manager can
// restore it from, and the new file takes the name: in move and copy mode, on the home
// volume and on a volume of its own; where no trash can be used, the position fails and the
// file stays.
#include "MountNamespace.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/trash/TrashInfo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Volume { Home, Tmpfs, Exfat };

struct Replacing
{
    const char *name;
    bool deleteSource = true;
    Volume volume = Volume::Home;
    bool sourcesOnVolume = false; // else on the home volume
    std::string prefix = "p";
};

void PrintTo(const Replacing &c, std::ostream *os)
{
    *os << c.name;
}

std::string mountVolume(const TrashSandbox &sandbox, Volume volume, const std::string &folder)
{
    if (volume == Volume::Tmpfs)
        return MountTmpfs(folder, "4m");
    return MountExfat(sandbox.root() + "/exfat.img", 8 << 20, folder);
}

class ReplaceToTrashTest : public testing::TestWithParam<Replacing>
{
protected:
    void check()
    {
        const auto &c = GetParam();
        TrashSandbox sandbox;
        const auto volume = sandbox.folder("volume");
        std::unique_ptr<ScopedUnmount> unmount;
        if (c.volume != Volume::Home) {
            if (const auto why = mountVolume(sandbox, c.volume, volume); !why.empty())
                GTEST_SKIP() << why;
            unmount = std::make_unique<ScopedUnmount>(volume);
        }
        const auto destination = volume + "/destination";
        const auto sources = c.sourcesOnVolume ? volume + "/sources" : sandbox.folder("sources");
        std::filesystem::create_directories(destination);
        std::filesystem::create_directories(sources);
        WriteFile(sources + "/a", "new a");
        WriteFile(sources + "/b", "new b");
        const auto replaced = c.prefix + "2";
        WriteFile(destination + "/" + replaced, "unrelated");
        const auto results =
            MakeDiskRun(sources, {"a", "b"}, destination, c.deleteSource, 1, c.prefix).run();
        EXPECT_EQ(OutcomeCodes(results), c.deleteSource ? "MM" : "CC");
        EXPECT_EQ(ReadFile(destination + "/" + replaced), "new b");

        const bool home = c.volume == Volume::Home;
        const auto trash =
            home ? sandbox.homeTrash() : volume + "/.Trash-" + std::to_string(::getuid());
        EXPECT_EQ(TreeOf(trash + "/files"), (Snapshot{{replaced, "unrelated"}}));
        const auto info = ReadFile(trash + "/info/" + replaced + ".trashinfo");
        const auto original = home ? destination + "/" + replaced : "destination/" + replaced;
        EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + PercentEncodePath(original) +
                                     "\nDeletionDate="))
            << info;
        if (c.volume == Volume::Tmpfs) {
            struct stat st;
            ASSERT_EQ(::stat(trash.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
};

TEST_P(ReplaceToTrashTest, ReplacedFileIsInTheTrash)
{
    if (GetParam().volume != Volume::Home)
        RunInPrivateMountNamespace([this] { check(); });
    else
        check();
}

// On exFAT through FUSE the volume refuses to exchange two names: the unrelated file goes
// to the Trash first and the new file follows.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReplaceToTrashTest,
    testing::Values(
        Replacing{.name = "MoveOnTheHomeVolume"},
        Replacing{.name = "CopyOnTheHomeVolume", .deleteSource = false},
        Replacing{.name = "MoveToAnotherVolume", .volume = Volume::Tmpfs},
        Replacing{.name = "CopyToAnotherVolume", .deleteSource = false, .volume = Volume::Tmpfs},
        Replacing{
            .name = "MoveWithinAnotherVolume", .volume = Volume::Tmpfs, .sourcesOnVolume = true},
        Replacing{.name = "MoveWithinExfat", .volume = Volume::Exfat, .sourcesOnVolume = true},
        Replacing{.name = "CopyWithinExfat",
                  .deleteSource = false,
                  .volume = Volume::Exfat,
                  .sourcesOnVolume = true},
        Replacing{.name = "MoveToExfat", .volume = Volume::Exfat},
        Replacing{.name = "NameThatIsNotUtf8", .prefix = "caf\xe9 "},
        Replacing{.name = "NameThatIsNotUtf8OnAnotherVolume",
                  .volume = Volume::Tmpfs,
                  .prefix = "\xff\xfe"}),
    [](const testing::TestParamInfo<Replacing> &info) { return std::string(info.param.name); });

// Two files of one name replaced in two runs: each keeps an entry of its own.
TEST(ReplaceToTrash, FilesOfOneNameGetDistinctEntries)
{
    TrashSandbox sandbox;
    const auto sources = sandbox.folder("sources");
    const auto destination = sandbox.folder("destination");
    for (const char *content : {"first", "second"}) {
        WriteFile(sources + "/a", "new");
        WriteFile(destination + "/1", content);
        EXPECT_EQ(OutcomeCodes(MakeDiskRun(sources, {"a"}, destination, true).run()), "M");
    }
    const auto files = TreeOf(sandbox.homeTrash() + "/files");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.begin()->second, "first");
    EXPECT_EQ(files.rbegin()->second, "second");
    EXPECT_EQ(TreeOf(sandbox.homeTrash() + "/info").size(), 2u);
}

// A target that is another link of the moved file bears no unrelated file: only the
// source's name goes, and nothing reaches the Trash.
TEST(ReplaceToTrash, AnotherLinkOfTheMovedFileStaysOutOfTheTrash)
{
    TrashSandbox sandbox;
    const auto folder = sandbox.folder("photos");
    WriteFile(folder + "/a", "content");
    ASSERT_EQ(::link((folder + "/a").c_str(), (folder + "/1").c_str()), 0);
    EXPECT_EQ(OutcomeCodes(MakeDiskRun(folder, {"a"}, folder, true).run()), "M");
    EXPECT_EQ(TreeOf(folder), (Snapshot{{"1", "content"}}));
    const auto trash = sandbox.homeTrash();
    EXPECT_TRUE(!std::filesystem::exists(trash) || TreeOf(trash + "/files").empty());
}

// Only the Trash's folders are refused: the journal's state folder is made as ever.
int trashMkdirRefused(int folder, const char *path, mode_t mode)
{
    if (PathAt(folder, path).find("/Trash") != std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return PosixCalls::system().mkdir(folder, path, mode);
}

int exchangeRefused(int fromFolder, const char *from, int toFolder, const char *to,
                    unsigned int flags)
{
    if (flags & RENAME_EXCHANGE) {
        errno = EINVAL;
        return -1;
    }
    return PosixCalls::system().rename(fromFolder, from, toFolder, to, flags);
}

// Only a rename into a trash's files/ fails: the run's own renames go through.
int trashRenameFails(int fromFolder, const char *from, int toFolder, const char *to,
                     unsigned int flags)
{
    if (PathAt(toFolder, to).find("/Trash/files/") != std::string::npos) {
        errno = EIO;
        return -1;
    }
    return PosixCalls::system().rename(fromFolder, from, toFolder, to, flags);
}

// As trashRenameFails, and the exchange that would trade the names back fails too: every
// second exchange.
int trashAndSwapBackFail(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags)
{
    static int exchanges = 0;
    if ((flags & RENAME_EXCHANGE) && ++exchanges % 2 == 0) {
        errno = EIO;
        return -1;
    }
    return trashRenameFails(fromFolder, from, toFolder, to, flags);
}

struct Injected
{
    const char *name;
    PosixCalls calls = PosixCalls::system();
    bool replaced = false;
    bool setAside = false;
};

void PrintTo(const Injected &c, std::ostream *os)
{
    *os << c.name;
}

class ReplaceWithFailuresTest : public testing::TestWithParam<Injected>
{
};

// Where moving the unrelated file to the Trash fails, the position fails and both files stay
// as they were; where no trash can take it, it moves to a visible name beside and the new
// file takes the name; where the volume cannot exchange names, the file goes to the Trash
// first and the new one follows.
TEST_P(ReplaceWithFailuresTest, NothingIsLost)
{
    const auto &c = GetParam();
    TrashSandbox sandbox;
    const auto sources = sandbox.folder("sources");
    const auto destination = sandbox.folder("destination");
    WriteFile(sources + "/a", "new");
    WriteFile(destination + "/1", "unrelated");
    PosixFileSystem fs(c.calls);
    const auto results = MakeDiskRun(sources, {"a"}, destination, true).run(&fs);
    if (c.replaced) {
        EXPECT_EQ(OutcomeCodes(results), "M");
        EXPECT_EQ(FilesIn(destination), (Files{{"1", "new"}}));
        EXPECT_EQ(TreeOf(sandbox.homeTrash() + "/files"), (Snapshot{{"1", "unrelated"}}));
    } else if (c.setAside) {
        EXPECT_EQ(OutcomeCodes(results), "M");
        EXPECT_EQ(FilesIn(destination), (Files{{"1", "new"}, {"1 (1)", "unrelated"}}));
        EXPECT_EQ(FilesIn(sources), Files{});
    } else {
        EXPECT_EQ(OutcomeCodes(results), "F");
        EXPECT_EQ(FilesIn(destination), (Files{{"1", "unrelated"}}));
        EXPECT_EQ(FilesIn(sources), (Files{{"a", "new"}}));
        const auto info = sandbox.homeTrash() + "/info";
        EXPECT_TRUE(!std::filesystem::exists(info) || TreeOf(info).empty());
    }
}

Injected noTrash()
{
    Injected c{.name = "NoTrashCanBeMade", .setAside = true};
    c.calls.mkdir = trashMkdirRefused;
    return c;
}

Injected exchangeNotSupported()
{
    Injected c{.name = "VolumeCannotExchangeNames", .replaced = true};
    c.calls.rename = exchangeRefused;
    return c;
}

Injected trashRefusesTheFile()
{
    Injected c{.name = "MovingIntoTheTrashFails"};
    c.calls.rename = trashRenameFails;
    return c;
}

// The names stay traded: the unrelated file leaves the source's name for a visible one beside
// its own, and is never taken for the run's.
Injected namesCannotTradeBack()
{
    Injected c{.name = "NamesCannotTradeBack", .setAside = true};
    c.calls.rename = trashAndSwapBackFail;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Failures, ReplaceWithFailuresTest,
                         testing::Values(noTrash(), exchangeNotSupported(), trashRefusesTheFile(),
                                         namesCannotTradeBack()),
                         [](const testing::TestParamInfo<Injected> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
