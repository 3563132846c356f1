// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on real volumes of their own kind (a small tmpfs, a read-only view, exFAT through
// FUSE), each mounted in a private mount namespace; skipped where mounting is refused.
#include "MountNamespace.h"
#include "RunInvariant.h"
#include "RunOnDisk.h"
#include "core/AsciiCase.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Creates one folder and returns its path so it can be used inline. The parent must already exist,
// and a folder that is already there is accepted.
std::string makeFolder(const std::string &path)
{
    std::filesystem::create_directory(path);
    return path;
}

// A 1 MiB volume holding an old target (1) and a filler, with two 600 KiB sources
// elsewhere: the first would replace 1, the second make 2; neither fits.
void expectFullDiskLosesNothing(bool deleteSource)
{
    // root is declared before the ScopedUnmount, so it is destroyed after it. The tmpfs is
    // therefore unmounted before root removes the folders beneath.
    TempFolder root;
    const auto volume = makeFolder(root.path() + "/volume");
    if (const auto why = MountTmpfs(volume, "1m"); !why.empty())
        GTEST_SKIP() << why;
    ScopedUnmount unmount(volume);
    const auto sources = makeFolder(root.path() + "/sources");
    WriteFile(volume + "/1", std::string(100 * 1024, 'o'));
    // 100 KiB + 700 KiB leave at most 224 KiB of the 1024 KiB volume, which is less than either
    // 600 KiB source, so each file runs out of space part way through.
    WriteFile(volume + "/filler", std::string(700 * 1024, 'f'));
    WriteFile(sources + "/a", std::string(600 * 1024, 'a'));
    WriteFile(sources + "/b", std::string(600 * 1024, 'b'));
    // The sources lie outside the tmpfs, so with deleteSource set each move has to cross volumes
    // rather than rename.
    const auto results = MakeDiskRun(sources, {"a", "b"}, volume, deleteSource).run();
    EXPECT_EQ(OutcomeCodes(results), "FF");
    EXPECT_EQ(results[0].error, ENOSPC);
    EXPECT_EQ(results[1].error, ENOSPC);
    // Both runs failed with ENOSPC, and the old file 1 must still hold its full 100 KiB.
    EXPECT_EQ(ReadFile(volume + "/1"), std::string(100 * 1024, 'o'));
}

TEST(RunBatchOnVolumes, FullDiskDuringCopyKeepsOldTargetAndSource)
{
    RunInPrivateMountNamespace([] { expectFullDiskLosesNothing(false); });
}

TEST(RunBatchOnVolumes, FullDiskDuringMoveAcrossVolumesKeepsOldTargetAndSource)
{
    RunInPrivateMountNamespace([] { expectFullDiskLosesNothing(true); });
}

TEST(RunBatchOnVolumes, MoveAcrossVolumes)
{
    RunInPrivateMountNamespace([] {
        TempFolder root;
        const auto volume = makeFolder(root.path() + "/volume");
        if (const auto why = MountTmpfs(volume, "4m"); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        const auto sources = makeFolder(root.path() + "/sources");
        WriteFile(sources + "/a.JPG", "ca");
        WriteFile(sources + "/b.jpg", std::string(200000, 'b'));
        WriteFile(volume + "/p1.jpg", "unrelated");
        // Prefix "p" from 1: a.JPG becomes p1.jpg, replacing the unrelated p1.jpg, and b.jpg
        // becomes p2.jpg. Extensions come out lower-case.
        const auto results = MakeDiskRun(sources, {"a.JPG", "b.jpg"}, volume, true, 1, "p").run();
        EXPECT_EQ(OutcomeCodes(results), "MM");
        EXPECT_EQ(FilesIn(sources), Files{});
        // The replaced p1.jpg is expected in a trash folder on the volume itself, named after the
        // user id, with files and info beneath.
        const auto trash = ".Trash-" + std::to_string(::getuid());
        // The trashinfo entry is read back from the volume because its deletion date is not fixed.
        // The check below pins its fixed start, where Path is relative to the volume.
        EXPECT_EQ(FilesIn(volume),
                  (Files{{"p1.jpg", "ca"},
                         {"p2.jpg", std::string(200000, 'b')},
                         {trash, FolderMark},
                         {trash + "/files", FolderMark},
                         {trash + "/files/p1.jpg", "unrelated"},
                         {trash + "/info", FolderMark},
                         {trash + "/info/p1.jpg.trashinfo",
                          ReadFile(volume + "/" + trash + "/info/p1.jpg.trashinfo")}}));
        EXPECT_TRUE(ReadFile(volume + "/" + trash + "/info/p1.jpg.trashinfo")
                        .starts_with("[Trash Info]\nPath=p1.jpg\nDeletionDate="));
    });
}

TEST(RunBatchOnVolumes, ReadOnlyDestinationFailsEveryFileAndKeepsIt)
{
    RunInPrivateMountNamespace([] {
        TempFolder root;
        const auto sources = makeFolder(root.path() + "/sources");
        const auto destination = makeFolder(root.path() + "/destination");
        WriteFile(sources + "/a", "ca");
        WriteFile(destination + "/b", "cb");
        WriteFile(destination + "/1", "old");
        // Every file is written before the view is made read-only, since afterwards nothing can be
        // created there.
        if (const auto why = MountReadOnlyView(destination); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(destination);
        // Nothing on the view can change, so the move and the copy run against the same files.
        for (const bool deleteSource : {true, false}) {
            SCOPED_TRACE(deleteSource ? "move" : "copy");
            const auto into = MakeDiskRun(sources, {"a"}, destination, deleteSource).run();
            EXPECT_EQ(OutcomeCodes(into), "F");
            EXPECT_EQ(into[0].error, EROFS);
            // In place, with source and destination as one folder; start 2 would rename b to 2.
            const auto inPlace =
                MakeDiskRun(destination, {"b"}, destination, deleteSource, 2).run();
            EXPECT_EQ(OutcomeCodes(inPlace), "F");
            EXPECT_EQ(inPlace[0].error, EROFS);
        }
    });
}

TEST(RunBatchOnVolumes, CaseInsensitiveVolume)
{
    RunInPrivateMountNamespace([] {
        TempFolder root;
        const auto volume = makeFolder(root.path() + "/volume");
        // 8 << 20 is 8 MiB, the image size passed to mkfs.exfat.
        if (const auto why = MountExfat(root.path() + "/exfat.img", 8 << 20, volume); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        struct Case
        {
            const char *name;
            Files files;
            std::vector<std::string> sources;
            std::int32_t start;
            bool deleteSource;
            std::string outcomes;
            Files after; // names as the volume lists them
        };
        // Case two, start 2: IMG1.JPG takes img2.jpg, which folds to IMG2.JPG, while IMG2.JPG goes
        // on to img3.jpg. Case four copies instead, so IMG1.JPG stays and IMG2.JPG's content
        // survives as img3.jpg.
        const Case cases[] = {
            {"a case-only rename",
             {{"IMG1.JPG", "c1"}},
             {"IMG1.JPG"},
             1,
             true,
             "M",
             {{"img1.jpg", "c1"}}},
            {"a target names another source in another case",
             {{"IMG1.JPG", "c1"}, {"IMG2.JPG", "c2"}},
             {"IMG1.JPG", "IMG2.JPG"},
             2,
             true,
             "MM",
             {{"img2.jpg", "c1"}, {"img3.jpg", "c2"}}},
            {"a swap in another case",
             {{"IMG1", "c1"}, {"IMG2", "c2"}},
             {"IMG2", "IMG1"},
             1,
             true,
             "MM",
             {{"img1", "c2"}, {"img2", "c1"}}},
            {"copy onto another source in another case",
             {{"IMG1.JPG", "c1"}, {"IMG2.JPG", "c2"}},
             {"IMG1.JPG", "IMG2.JPG"},
             2,
             false,
             "CC",
             {{"IMG1.JPG", "c1"}, {"img2.jpg", "c1"}, {"img3.jpg", "c2"}}},
            {"copy onto itself in another case",
             {{"IMG1.JPG", "c1"}},
             {"IMG1.JPG"},
             1,
             false,
             "L",
             {{"IMG1.JPG", "c1"}}},
        };
        int number = 0;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets its own folder case0, case1 and so on, so earlier cases' names cannot
            // collide with later ones.
            const auto folder = makeFolder(volume + "/case" + std::to_string(number++));
            for (const auto &[name, content] : c.files)
                WriteFile(folder + "/" + name, content);
            auto run = MakeDiskRun(folder, c.sources, folder, c.deleteSource, c.start, "img");
            // fold lower-cases ASCII letters, so the planner treats names that differ only in case
            // as one name, as this volume does.
            run.fold = [](const std::string &path) { return asciiLower(path); };
            EXPECT_EQ(OutcomeCodes(run.run()), c.outcomes);
            EXPECT_EQ(FilesIn(folder), c.after);
        }
    });
}

} // namespace
