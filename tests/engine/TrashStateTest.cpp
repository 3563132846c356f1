// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A trash that someone made hostile, before a replacing run or between the run and its undo:
// nothing outside the run changes, and the run and its undo go on with nothing lost.
#include "MountNamespace.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/undo/RunUndo.h"
#include "support/CaseName.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

const std::string uid = std::to_string(::geteuid());

// What a hostile trash puts at stake: a folder nothing may change, and where the file the run
// replaced lies once the trash is made hostile after the run.
struct Planted
{
    std::string guarded;
    std::string replacedAt;
};

// A user's folder holding a file at every name that a trash folder linked to it would give
// the run's entry.
std::string userFolder(const TrashSandbox &sandbox)
{
    const auto folder = sandbox.folder("user");
    std::filesystem::create_directories(folder + "/files");
    std::filesystem::create_directories(folder + "/info");
    WriteFile(folder + "/1", "user's 1");
    WriteFile(folder + "/1.trashinfo", "user's info");
    WriteFile(folder + "/files/1", "user's files/1");
    WriteFile(folder + "/info/1.trashinfo", "user's info/1.trashinfo");
    return folder;
}

// The home trash's folder part (info or files) becomes a link to a user's folder; the real
// one, if any, is kept aside.
Planted linkTrashPart(const TrashSandbox &sandbox, const char *part)
{
    const auto trash = sandbox.homeTrash();
    const auto user = userFolder(sandbox);
    std::filesystem::create_directories(trash + "/info");
    std::filesystem::create_directories(trash + "/files");
    const auto aside = trash + "/" + part + ".kept";
    std::filesystem::rename(trash + "/" + part, aside);
    std::filesystem::create_directory_symlink(user, trash + "/" + part);
    const bool filesAside = std::string_view(part) == "files";
    return {user, (filesAside ? aside : trash + "/files") + "/1"};
}

struct TrashStateCase
{
    const char *name;
    Planted (*plant)(const TrashSandbox &sandbox, const std::string &volume);
    bool ownVolume = false; // the run's folders on a volume of their own
    bool beforeRun = true;  // else between the run and its undo
    int error = 0;          // why the replaced file stays in the Trash, planted after the run
};

Planted infoLinked(const TrashSandbox &sandbox, const std::string &)
{
    return linkTrashPart(sandbox, "info");
}

Planted filesLinked(const TrashSandbox &sandbox, const std::string &)
{
    return linkTrashPart(sandbox, "files");
}

Planted trashLinked(const TrashSandbox &sandbox, const std::string &)
{
    const auto trash = sandbox.homeTrash();
    const auto user = userFolder(sandbox);
    std::filesystem::create_directories(sandbox.dataHome());
    if (std::filesystem::exists(trash))
        std::filesystem::rename(trash, trash + ".kept");
    std::filesystem::create_directory_symlink(user, trash);
    return {user, trash + ".kept/files/1"};
}

// The volume's .Trash-$uid, with all it holds, belongs to someone else.
Planted foreignTrash(const TrashSandbox &, const std::string &volume)
{
    const auto trash = volume + "/.Trash-" + uid;
    std::filesystem::create_directories(trash + "/info");
    std::filesystem::create_directories(trash + "/files");
    for (const auto &entry : std::filesystem::recursive_directory_iterator(trash))
        EXPECT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0) << entry.path();
    EXPECT_EQ(::lchown(trash.c_str(), nobody, nobody), 0);
    return {trash, trash + "/files/1"};
}

class TrashStateTest : public testing::TestWithParam<TrashStateCase>
{
protected:
    void check(const TrashSandbox &sandbox, const std::string &base)
    {
        const auto &c = GetParam();
        const auto src = base + "/src";
        const auto dst = base + "/dst";
        std::filesystem::create_directories(src);
        std::filesystem::create_directories(dst);
        WriteFile(src + "/a", "ca");
        WriteFile(src + "/b", "cb");
        WriteFile(dst + "/1", "unrelated");
        Planted planted;
        Snapshot guarded;
        const auto plant = [&] {
            planted = c.plant(sandbox, base);
            guarded = TreeOf(planted.guarded);
        };
        if (c.beforeRun)
            plant();
        EXPECT_EQ(OutcomeCodes(MakeDiskRun(src, {"a", "b"}, dst, true).run()), "MM");
        if (!c.beforeRun)
            plant();
        const auto report = UndoNewestRun();
        EXPECT_EQ(report.files, 2u);
        EXPECT_TRUE(report.stayed.empty());
        EXPECT_EQ(FilesIn(src), (Files{{"a", "ca"}, {"b", "cb"}}));
        EXPECT_EQ(TreeOf(planted.guarded), guarded) << "a file outside the run changed";
        if (c.beforeRun) {
            // No trash took the replaced file: it went to a visible name beside.
            EXPECT_EQ(FilesIn(dst), (Files{{"1 (1)", "unrelated"}}));
            EXPECT_TRUE(report.notRestored.empty());
            return;
        }
        EXPECT_EQ(FilesIn(dst), Files{});
        EXPECT_EQ(ReadFile(planted.replacedAt), "unrelated");
        ASSERT_EQ(report.notRestored.size(), 1u);
        EXPECT_EQ(report.notRestored[0].path, dst + "/1");
        EXPECT_EQ(report.notRestored[0].error, c.error);
    }
};

TEST_P(TrashStateTest, NothingOutsideTheRunChanges)
{
    if (!GetParam().ownVolume) {
        TrashSandbox sandbox;
        check(sandbox, sandbox.root());
        return;
    }
    RunInPrivateMountNamespace([this] {
        TrashSandbox sandbox;
        const auto volume = sandbox.folder("volume");
        if (const auto why = MountTmpfs(volume, "4m"); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        check(sandbox, volume);
    });
}

const TrashStateCase trashStateCases[] = {
    {.name = "info linked to a user folder before the run", .plant = infoLinked},
    {.name = "info linked to a user folder after the run",
     .plant = infoLinked,
     .beforeRun = false,
     .error = ELOOP},
    {.name = "files linked to a user folder before the run", .plant = filesLinked},
    {.name = "files linked to a user folder after the run",
     .plant = filesLinked,
     .beforeRun = false,
     .error = ELOOP},
    {.name = "the home trash linked to a user folder before the run", .plant = trashLinked},
    {.name = "the home trash linked to a user folder after the run",
     .plant = trashLinked,
     .beforeRun = false,
     .error = ELOOP},
    {.name = "a volume trash of another user before the run",
     .plant = foreignTrash,
     .ownVolume = true},
    {.name = "a volume trash given to another user after the run",
     .plant = foreignTrash,
     .ownVolume = true,
     .beforeRun = false,
     .error = EPERM},
};

INSTANTIATE_TEST_SUITE_P(Hostile, TrashStateTest, testing::ValuesIn(trashStateCases),
                         CaseName<TrashStateCase>);

} // namespace
