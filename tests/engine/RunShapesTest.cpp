// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs whose shape has tripped the run before, on a volume that compares names as given (tmpfs)
// and on one that ignores their case (exFAT through FUSE, which gives every spelling of a
// folder an inode number of its own), each mounted in a private mount namespace.
#include "MountNamespace.h"
#include "RunModel.h"
#include "RunOnDisk.h"
#include "engine/run/PosixFileSystem.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string_view>
#include <unistd.h>

namespace {

enum class Volume { Tmpfs, Exfat };

std::string volumeName(const testing::TestParamInfo<Volume> &info)
{
    return info.param == Volume::Tmpfs ? "Tmpfs" : "Exfat";
}

std::string makeFolder(const std::string &path)
{
    std::filesystem::create_directory(path);
    return path;
}

std::string lowerAscii(std::string text)
{
    for (auto &c : text)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

using VolumeBody = std::function<void(const std::string &root, const std::string &volume)>;

// Runs body with a fresh volume of the kind; root is an ordinary folder that holds the
// volume's mount point.
void onFreshVolume(Volume kind, const VolumeBody &body)
{
    RunInPrivateMountNamespace([&] {
        TempFolder root;
        const auto volume = makeFolder(root.path() + "/volume");
        const auto why = kind == Volume::Exfat
                             ? MountExfat(root.path() + "/exfat.img", 8 << 20, volume)
                             : MountTmpfs(volume, "8m");
        if (!why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        body(root.path(), volume);
    });
}

class RunShapes : public testing::TestWithParam<Volume>
{
protected:
    bool ignoresCase() const { return GetParam() == Volume::Exfat; }

    void onVolume(const VolumeBody &body) { onFreshVolume(GetParam(), body); }

    // The name as the volume compares it, with the destination's spelling of the folder
    // replaced by the folder's own.
    NameFold foldFor(const std::string &folder, const std::string &destination) const
    {
        const bool fold = ignoresCase();
        return [=](const std::string &path) {
            auto same = path;
            if (same.starts_with(destination + "/"))
                same = folder + same.substr(destination.size());
            return fold ? lowerAscii(same) : same;
        };
    }
};

const Files oneTwoThree = {{"1.jpg", "c1"}, {"2.jpg", "c2"}, {"3.jpg", "c3"}};

// The destination is the source folder under another spelling: the run renumbers in place.
TEST_P(RunShapes, DestinationReachedThroughAnotherSpellingIsTheSourceFolder)
{
    onVolume([this](const std::string &root, const std::string &volume) {
        const auto folder = makeFolder(volume + "/Photos");
        makeFolder(folder + "/sub");
        ASSERT_EQ(::symlink(folder.c_str(), (root + "/link").c_str()), 0);
        const auto bound = makeFolder(root + "/bound");
        if (const auto why = MountBind(folder, bound); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unbind(bound);
        struct Spelling
        {
            const char *name;
            std::string destination;
        };
        const Spelling spellings[] = {
            {.name = "a symbolic link", .destination = root + "/link"},
            {.name = "the folder's dot", .destination = folder + "/."},
            {.name = "a subfolder's dot-dot", .destination = folder + "/sub/.."},
            {.name = "a bind mount", .destination = bound},
        };
        for (const auto &spelling : spellings) {
            for (const bool deleteSource : {true, false}) {
                SCOPED_TRACE(std::string(spelling.name) + (deleteSource ? ", move" : ", copy"));
                for (const auto &[name, content] : oneTwoThree)
                    WriteFile(folder + "/" + name, content);
                auto run = MakeDiskRun(folder, {"1.jpg", "2.jpg", "3.jpg"}, spelling.destination,
                                       deleteSource, 2);
                run.roots = {folder};
                run.fold = foldFor(folder, spelling.destination);
                EXPECT_EQ(OutcomeCodes(run.run()), deleteSource ? "MMM" : "CCC");
                auto expected = Files{{"2.jpg", "c1"}, {"3.jpg", "c2"}, {"4.jpg", "c3"}};
                if (!deleteSource)
                    expected["1.jpg"] = "c1";
                expected["sub"] = FolderMark;
                EXPECT_EQ(FilesIn(folder), expected);
                for (const auto &[name, content] : FilesIn(folder)) {
                    if (name != "sub")
                        std::filesystem::remove(folder + "/" + name);
                }
            }
        }
    });
}

// FUSE exFAT gives the alias an inode number of its own, and its cache can go on showing a
// name's old file through the other spelling: the volume is mounted anew before the check.
TEST(RunShapesOnExfat, CaseAliasOfTheSourceFolderIsTheSourceFolder)
{
    RunInPrivateMountNamespace([] {
        TempFolder root;
        const auto volume = makeFolder(root.path() + "/volume");
        const auto image = root.path() + "/exfat.img";
        if (const auto why = MountExfat(image, 8 << 20, volume); !why.empty())
            GTEST_SKIP() << why;
        std::optional<ScopedUnmount> unmount(std::in_place, volume);
        const auto remount = [&] {
            unmount.reset();
            ASSERT_EQ(MountExfatImage(image, volume), "");
            unmount.emplace(volume);
        };
        for (const bool deleteSource : {true, false}) {
            SCOPED_TRACE(deleteSource ? "move" : "copy");
            const auto folder = makeFolder(volume + (deleteSource ? "/Moved" : "/Copied"));
            const auto alias = volume + (deleteSource ? "/MOVED" : "/COPIED");
            for (const auto &[name, content] : oneTwoThree)
                WriteFile(folder + "/" + name, content);
            auto run = MakeDiskRun(folder, {"1.jpg", "2.jpg", "3.jpg"}, alias, deleteSource, 2);
            run.roots = {folder};
            run.fold = [](const std::string &path) { return lowerAscii(path); };
            run.settle = remount;
            EXPECT_EQ(OutcomeCodes(run.run()), deleteSource ? "MMM" : "CCC");
            auto expected = Files{{"2.jpg", "c1"}, {"3.jpg", "c2"}, {"4.jpg", "c3"}};
            if (!deleteSource)
                expected["1.jpg"] = "c1";
            EXPECT_EQ(FilesIn(folder), expected);
        }
    });
}

// A listed file that has vanished still names its folder entry as the volume compares
// names, whether or not an existing file there was keyed before it: another position may
// fill that name before the vanished one's turn.
TEST_P(RunShapes, VanishedSourceKeepsItsPlaceInAChain)
{
    onVolume([this](const std::string &, const std::string &volume) {
        struct Case
        {
            const char *name;
            Files files;
            std::vector<std::string> sources;
            std::string moveOutcomes;
            Files afterMove;
            std::string copyOutcomes;
            Files afterCopy;
        };
        const Case cases[] = {
            {.name = "listed before the first existing file",
             .files = {{"X1", "c1"}},
             .sources = {"x2", "X1"},
             .moveOutcomes = "SM",
             .afterMove = {{"X2", "c1"}},
             .copyOutcomes = "SC",
             .afterCopy = {{"X1", "c1"}, {"X2", "c1"}}},
            {.name = "in a folder whose existing names have no letters",
             .files = {{"7", "c7"}},
             .sources = {"7", "x1"},
             .moveOutcomes = "MS",
             .afterMove = {{"X1", "c7"}},
             .copyOutcomes = "CS",
             .afterCopy = {{"7", "c7"}, {"X1", "c7"}}},
            {.name = "in a folder that lists another name with letters",
             .files = {{"7", "c7"}, {"other.txt", "co"}},
             .sources = {"7", "x1"},
             .moveOutcomes = "MS",
             .afterMove = {{"X1", "c7"}, {"other.txt", "co"}},
             .copyOutcomes = "CS",
             .afterCopy = {{"7", "c7"}, {"X1", "c7"}, {"other.txt", "co"}}},
        };
        int number = 0;
        for (const auto &c : cases) {
            for (const bool deleteSource : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (deleteSource ? ", move" : ", copy"));
                const auto folder = makeFolder(volume + "/case" + std::to_string(number++));
                for (const auto &[name, content] : c.files)
                    WriteFile(folder + "/" + name, content);
                auto run = MakeDiskRun(folder, c.sources, folder, deleteSource, 1, "X");
                run.fold = foldFor(folder, folder);
                EXPECT_EQ(OutcomeCodes(run.run()), deleteSource ? c.moveOutcomes : c.copyOutcomes);
                EXPECT_EQ(FilesIn(folder), deleteSource ? c.afterMove : c.afterCopy);
            }
        }
    });
}

// A file that the list holds twice goes with the first listing that moves it; one whose
// first listing failed or stayed is still there at the second, which moves it.
TEST_P(RunShapes, FileListedTwiceMovesAtTheSecondListingWhenStillThere)
{
    onVolume([](const std::string &, const std::string &volume) {
        struct Case
        {
            const char *name;
            Files files;
            std::vector<std::string> sources;
            std::string moveOutcomes;
            Files afterMove;
            std::string copyOutcomes;
            Files afterCopy;
        };
        const Case cases[] = {
            {.name = "the first listing stays",
             .files = {{"1", "c1"}},
             .sources = {"1", "1"},
             .moveOutcomes = "LM",
             .afterMove = {{"2", "c1"}},
             .copyOutcomes = "LC",
             .afterCopy = {{"1", "c1"}, {"2", "c1"}}},
            {.name = "the first listing fails",
             .files = {{"a", "ca"}, {"1", FolderMark}},
             .sources = {"a", "a"},
             .moveOutcomes = "FM",
             .afterMove = {{"1", FolderMark}, {"2", "ca"}},
             .copyOutcomes = "FC",
             .afterCopy = {{"1", FolderMark}, {"2", "ca"}, {"a", "ca"}}},
            {.name = "the first listing turns a ring",
             .files = {{"1", "c1"}, {"2", "c2"}},
             .sources = {"2", "1", "1"},
             .moveOutcomes = "MMS",
             .afterMove = {{"1", "c2"}, {"2", "c1"}},
             .copyOutcomes = "CCC",
             .afterCopy = {{"1", "c2"}, {"2", "c1"}, {"3", "c1"}}},
        };
        int number = 0;
        for (const auto &c : cases) {
            for (const bool deleteSource : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (deleteSource ? ", move" : ", copy"));
                const auto folder = makeFolder(volume + "/case" + std::to_string(number++));
                for (const auto &[name, content] : c.files) {
                    if (content == FolderMark)
                        makeFolder(folder + "/" + name);
                    else
                        WriteFile(folder + "/" + name, content);
                }
                const auto results = MakeDiskRun(folder, c.sources, folder, deleteSource).run();
                EXPECT_EQ(OutcomeCodes(results), deleteSource ? c.moveOutcomes : c.copyOutcomes);
                EXPECT_EQ(FilesIn(folder), deleteSource ? c.afterMove : c.afterCopy);
            }
        }
    });
}

// Random runs in place against the model, the destination spelled as the folder, as its
// dot or through a symbolic link.
TEST_P(RunShapes, MatchesTheModelOnRandomShapes)
{
    onVolume([this](const std::string &root, const std::string &volume) {
        std::mt19937 random(20261215);
        for (int n = 0; n < 60 && !HasFailure(); ++n) {
            const auto model = MakeRandomRun(random, ignoresCase());
            const auto folder = makeFolder(volume + "/run" + std::to_string(n));
            const auto link = root + "/link" + std::to_string(n);
            ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
            const std::string destinations[] = {folder, folder + "/.", link};
            const auto destination = destinations[random() % 3];
            SCOPED_TRACE(Describe(model) + ", into " + destination);
            for (const auto &[name, content] : model.files)
                WriteFile(folder + "/" + name, content);
            auto run = MakeDiskRun(folder, model.sources, destination, model.deleteSource,
                                   model.start, model.prefix);
            run.roots = {folder};
            run.fold = foldFor(folder, destination);
            const auto expected = ExpectedOutcome(model);
            EXPECT_EQ(OutcomeCodes(run.run()), expected.outcomes);
            Files after;
            for (const auto &[name, content] : FilesIn(folder))
                after[FoldName(model, name)] = content;
            EXPECT_EQ(after, expected.files);
        }
    });
}

// Injected calls cannot capture: every rename into a path that ends in this fails.
std::string failingRenameTarget;

int renameFailingInto(int fromFolder, const char *from, int toFolder, const char *to,
                      unsigned int flags)
{
    if (std::string_view(to).ends_with(failingRenameTarget)) {
        errno = EIO;
        return -1;
    }
    return PosixCalls::system().rename(fromFolder, from, toFolder, to, flags);
}

// A swap whose every way into 1.jpg fails: the set-aside content can reach neither its
// target nor, once 1.jpg's content has taken its old name, that name. It takes a visible
// name beside the old one, and its position reports the failure.
TEST_P(RunShapes, RingThatCannotTurnBackLeavesNoContentHidden)
{
    onVolume([](const std::string &, const std::string &volume) {
        const auto folder = makeFolder(volume + "/swap");
        WriteFile(folder + "/1.jpg", "c1");
        WriteFile(folder + "/2.jpg", "c2");
        WriteFile(folder + "/2 (1).jpg", "taken");
        failingRenameTarget = "/1.jpg";
        auto calls = PosixCalls::system();
        calls.rename = renameFailingInto;
        PosixFileSystem fs(calls);
        const auto run = MakeDiskRun(folder, {"2.jpg", "1.jpg"}, folder, true);
        const auto results = RunBatch(run.settings, run.sources, fs);
        EXPECT_EQ(OutcomeCodes(results), "FM");
        EXPECT_EQ(results[0].error, EIO);
        EXPECT_EQ(FilesIn(folder),
                  (Files{{"2 (1).jpg", "taken"}, {"2 (2).jpg", "c2"}, {"2.jpg", "c1"}}));
    });
}

// rename(2) does nothing when the target is another link of the source's file; the source's
// name must go all the same, so that a later position can take it. (exFAT has no links.)
TEST(RunShapesOnTmpfs, TargetThatIsAnotherLinkOfTheSource)
{
    onFreshVolume(Volume::Tmpfs, [](const std::string &, const std::string &volume) {
        for (const bool deleteSource : {true, false}) {
            SCOPED_TRACE(deleteSource ? "move" : "copy");
            const auto folder = makeFolder(volume + (deleteSource ? "/move" : "/copy"));
            WriteFile(folder + "/3", "c3");
            ASSERT_EQ(::link((folder + "/3").c_str(), (folder + "/1").c_str()), 0);
            WriteFile(folder + "/z", "cz");
            WriteFile(folder + "/y", "cy");
            const auto results = MakeDiskRun(folder, {"3", "z", "y"}, folder, deleteSource).run();
            EXPECT_EQ(OutcomeCodes(results), deleteSource ? "MMM" : "CCC");
            auto expected = Files{{"1", "c3"}, {"2", "cz"}, {"3", "cy"}};
            if (!deleteSource)
                expected.insert({{"y", "cy"}, {"z", "cz"}});
            EXPECT_EQ(FilesIn(folder), expected);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Volumes, RunShapes, testing::Values(Volume::Tmpfs, Volume::Exfat),
                         volumeName);

} // namespace
