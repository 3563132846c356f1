// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A run on an ext4 volume of its own, cut off as a power cut cuts it: at a chosen call the
// volume is shut down without flushing its log, so that all the run had not flushed is lost,
// and the process dies. The volume is then mounted again, once on the same loop device and
// once from a copy of the image under another device number, and the recovery of the next
// start must leave every content under a visible name or in the Trash exactly once, nothing
// partial or hidden, and no journal.
#include "MountNamespace.h"
#include "RunOnDisk.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/PosixFileSystem.h"
#include "support/PrivateHome.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/types.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef EXT4_IOC_SHUTDOWN
#define EXT4_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif
#ifndef EXT4_GOING_FLAGS_NOLOGFLUSH
#define EXT4_GOING_FLAGS_NOLOGFLUSH 0x2
#endif

namespace {

enum class Call { Rename, Unlink, Fsync, Fdatasync, Syncfs };

const char *nameOf(Call call)
{
    switch (call) {
    case Call::Rename:
        return "Rename";
    case Call::Unlink:
        return "Unlink";
    case Call::Fsync:
        return "Fsync";
    case Call::Fdatasync:
        return "Fdatasync";
    case Call::Syncfs:
        return "Syncfs";
    }
    return "?";
}

// The cut: before the nth call of its kind, the volume open as volumeFd is shut down.
Call cutCall = Call::Rename;
long callsLeft = 0;
int volumeFd = -1;
const PosixCalls realCalls = PosixCalls::system();

constexpr int shutdownRefused = 3;

[[noreturn]] void cutPower()
{
    __u32 flags = EXT4_GOING_FLAGS_NOLOGFLUSH;
    if (::ioctl(volumeFd, EXT4_IOC_SHUTDOWN, &flags) != 0)
        ::_exit(shutdownRefused);
    ::kill(::getpid(), SIGKILL);
    ::_exit(shutdownRefused);
}

template <auto Member, Call kind> struct CutBefore;

template <typename R, typename... A, R (*PosixCalls::*Member)(A...), Call kind>
struct CutBefore<Member, kind>
{
    static R call(A... args)
    {
        if (cutCall == kind && --callsLeft == 0)
            cutPower();
        return (realCalls.*Member)(args...);
    }
};

PosixCalls cuttingCalls()
{
    auto calls = realCalls;
    calls.rename = CutBefore<&PosixCalls::rename, Call::Rename>::call;
    calls.unlink = CutBefore<&PosixCalls::unlink, Call::Unlink>::call;
    calls.fsync = CutBefore<&PosixCalls::fsync, Call::Fsync>::call;
    calls.fdatasync = CutBefore<&PosixCalls::fdatasync, Call::Fdatasync>::call;
    calls.syncfs = CutBefore<&PosixCalls::syncfs, Call::Syncfs>::call;
    return calls;
}

struct Shape
{
    const char *name;
    Files sources;                 // in the source folder
    std::vector<std::string> list; // the source list, in order
    Files destination;             // already in the destination folder
    std::int32_t start = 1;
    bool inPlace = false;
    Files finished; // the volume as the whole run leaves it
};

struct CutPoint
{
    Call call;
    long nth;
};

struct Row
{
    const Shape *shape;
    CutPoint cut;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.shape->name << " cut before " << nameOf(row.cut.call) << " " << row.cut.nth;
}

std::string baseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// The volume as the user sees it: the Trash by its files and the names of their info files
// (whose dates differ from run to run), the state folder by any journal left in it.
Files observe(const std::string &volume)
{
    Files seen;
    for (const auto &[path, content] : FilesIn(volume)) {
        const bool trash = path.starts_with("data/Trash");
        if (path == "lost+found" || path == "home" || path == "data")
            continue;
        if (path.starts_with("state/quillory/history/")) {
            // Records of ended runs are kept on purpose; a half-written one is litter.
            if (baseName(path).starts_with("."))
                seen["journal left: " + path] = content;
        } else if (path == "state" || path.starts_with("state/")) {
            if (content != FolderMark)
                seen["journal left: " + path] = content;
        } else if (trash && content == FolderMark) {
            continue;
        } else if (trash && path.ends_with(".trashinfo")) {
            seen[path] = content.starts_with("[Trash Info]\nPath=") ? "info" : "bad info";
        } else {
            seen[path] = content;
        }
    }
    return seen;
}

// Every content the volume held before is under a visible name or in the Trash exactly once,
// no other file is there (nothing partial), no name is hidden and no journal is left.
void expectNothingLost(const Files &before, const Files &after)
{
    std::multiset<std::string> contents;
    for (const auto &[path, content] : after) {
        EXPECT_FALSE(path.starts_with("journal left")) << path;
        EXPECT_FALSE(baseName(path).starts_with(".")) << "hidden: " << path;
        if (content != FolderMark && !path.ends_with(".trashinfo"))
            contents.insert(content);
    }
    std::set<std::string> known;
    for (const auto &[path, content] : before) {
        if (content == FolderMark)
            continue;
        known.insert(content);
        EXPECT_EQ(contents.count(content), 1u) << "content of " << path;
    }
    for (const auto &content : contents)
        EXPECT_TRUE(known.count(content)) << "partial or unknown content: " << content;
}

std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

// A loop device attached to an image, detached on leaving scope.
class LoopDevice
{
public:
    explicit LoopDevice(const std::string &image)
        : m_path(trimmed(RunProgram({"losetup", "--find", "--show", image}).value_or("")))
    {}
    LoopDevice(const LoopDevice &) = delete;
    LoopDevice &operator=(const LoopDevice &) = delete;
    ~LoopDevice()
    {
        if (!m_path.empty())
            RunProgram({"losetup", "--detach", m_path});
    }

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// Whatever the volume does not flush, a shutdown must lose: no periodic log commit (every
// five seconds by default) may land in the middle of a run.
std::string mountExt4(const LoopDevice &device, const std::string &folder)
{
    if (device.path().empty())
        return "no loop device (losetup failed)";
    if (::mount(device.path().c_str(), folder.c_str(), "ext4", 0, "commit=600") != 0)
        return std::string("mounting ext4: ") + std::strerror(errno);
    return {};
}

// What the volume holds before the run must survive the cut.
bool flushed(const std::string &volume)
{
    const int fd = ::open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool done = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

dev_t deviceOf(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// How the run in a child process ended.
enum class RunEnd { Cut, Finished, ShutdownRefused, Failed };

RunEnd runAndCut(const DiskRun &run, const std::string &volume, CutPoint cut)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        volumeFd = ::open(volume.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        cutCall = cut.call;
        callsLeft = cut.nth;
        PosixFileSystem fs(cuttingCalls());
        try {
            RunBatch(run.settings, run.sources, fs);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return RunEnd::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return RunEnd::Cut;
    if (!WIFEXITED(status))
        return RunEnd::Failed;
    if (WEXITSTATUS(status) == shutdownRefused)
        return RunEnd::ShutdownRefused;
    return WEXITSTATUS(status) == 0 ? RunEnd::Finished : RunEnd::Failed;
}

class PowerCutTest : public testing::TestWithParam<Row>
{
protected:
    void check()
    {
        const auto &shape = *GetParam().shape;
        const TempFolder root;
        const auto image = root / "ext4.img";
        const auto volume = root.folder("volume");
        WriteFile(image, "");
        std::filesystem::resize_file(image, 8 << 20);
        if (!RunProgram({"mkfs.ext4", "-q", "-F", image}))
            GTEST_SKIP() << "mkfs.ext4 (package e2fsprogs) failed or is missing";
        const LoopDevice device(image);
        if (const auto why = mountExt4(device, volume); !why.empty())
            GTEST_SKIP() << why;

        // The home, the journal folder and the Trash lie on the volume too.
        const ScopedEnginePlaces places{
            EnginePlaces{volume + "/state/quillory", volume + "/data/Trash"}};
        RunEnd end = RunEnd::Failed;
        Files before;
        dev_t firstDevice = 0;
        {
            const ScopedUnmount unmount(volume);
            firstDevice = deviceOf(volume);
            before = fill(volume, shape);
            ASSERT_TRUE(flushed(volume));
            end = runAndCut(runOf(volume, shape), volume, GetParam().cut);
        }
        if (end == RunEnd::ShutdownRefused)
            GTEST_SKIP() << "the kernel refused to shut ext4 down (EXT4_IOC_SHUTDOWN)";
        ASSERT_EQ(end, RunEnd::Cut) << "the run ended before the cut";
        const auto copy = root / "copy.img";
        std::filesystem::copy_file(image, copy);

        {
            SCOPED_TRACE("mounted again on the same loop device");
            ASSERT_EQ(mountExt4(device, volume), "");
            const ScopedUnmount unmount(volume);
            recoverAndCheck(volume, before, shape.finished);
        }
        {
            SCOPED_TRACE("a copy mounted under another device number");
            const LoopDevice other(copy);
            ASSERT_EQ(mountExt4(other, volume), "");
            const ScopedUnmount unmount(volume);
            ASSERT_NE(deviceOf(volume), firstDevice);
            recoverAndCheck(volume, before, shape.finished);
        }
    }

private:
    // The shape's folders on the volume, with the home, the journal folder and the Trash
    // there too; returns the volume as seen before the run.
    static Files fill(const std::string &volume, const Shape &shape)
    {
        for (const auto *folder : {"home", "state", "data", "src", "dst"})
            std::filesystem::create_directory(volume + "/" + folder);
        for (const auto &[name, content] : shape.sources)
            WriteFile(volume + "/src/" + name, content);
        for (const auto &[name, content] : shape.destination)
            WriteFile(volume + "/dst/" + name, content);
        return observe(volume);
    }

    static DiskRun runOf(const std::string &volume, const Shape &shape)
    {
        const auto source = volume + "/src";
        return MakeDiskRun(source, shape.list, shape.inPlace ? source : volume + "/dst", true,
                           shape.start);
    }

    static void recoverAndCheck(const std::string &volume, const Files &before,
                                const Files &finished)
    {
        const auto cut = observe(volume);
        SCOPED_TRACE(testing::PrintToString(cut) + " after the cut");
        RecoverCutOffRuns();
        const auto after = observe(volume);
        expectNothingLost(before, after);
        if (after != before) {
            EXPECT_EQ(after, finished) << "neither unchanged nor finished";
        }
    }
};

TEST_P(PowerCutTest, RecoveryLosesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: it makes and mounts an ext4 volume on a loop device";
    RunInPrivateMountNamespace([this] { check(); });
}

const Shape ring{.name = "RingInPlace",
                 .sources = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}},
                 .list = {"2", "3", "1"},
                 .destination = {},
                 .inPlace = true,
                 .finished = {{"src", FolderMark},
                              {"src/1", "c2"},
                              {"src/2", "c3"},
                              {"src/3", "c1"},
                              {"dst", FolderMark}}};

const Shape chain{.name = "ChainInPlace",
                  .sources = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}},
                  .list = {"1", "2", "3"},
                  .destination = {},
                  .start = 2,
                  .inPlace = true,
                  .finished = {{"src", FolderMark},
                               {"src/2", "c1"},
                               {"src/3", "c2"},
                               {"src/4", "c3"},
                               {"dst", FolderMark}}};

const Shape move{.name = "MoveOverUnrelated",
                 .sources = {{"a", "ca"}, {"b", "cb"}},
                 .list = {"a", "b"},
                 .destination = {{"2", "unrelated"}},
                 .finished = {{"src", FolderMark},
                              {"dst", FolderMark},
                              {"dst/1", "ca"},
                              {"dst/2", "cb"},
                              {"data/Trash/files/2", "unrelated"},
                              {"data/Trash/info/2.trashinfo", "info"}}};

INSTANTIATE_TEST_SUITE_P(
    Cuts, PowerCutTest,
    testing::Values(Row{&ring, {Call::Rename, 1}}, Row{&ring, {Call::Rename, 2}},
                    Row{&ring, {Call::Rename, 3}}, Row{&ring, {Call::Rename, 5}},
                    Row{&ring, {Call::Fsync, 2}}, Row{&ring, {Call::Unlink, 1}},
                    Row{&ring, {Call::Unlink, 2}}, Row{&chain, {Call::Rename, 3}},
                    Row{&chain, {Call::Fsync, 2}}, Row{&move, {Call::Rename, 2}},
                    Row{&move, {Call::Rename, 4}}, Row{&move, {Call::Fsync, 2}},
                    Row{&move, {Call::Unlink, 1}}),
    [](const testing::TestParamInfo<Row> &info) {
        const auto &row = info.param;
        return std::string(row.shape->name) + "_" + nameOf(row.cut.call) +
               std::to_string(row.cut.nth);
    });

} // namespace
