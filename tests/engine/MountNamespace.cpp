// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MountNamespace.h"

#include "support/TempFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything a child writes into the pipe until it closes its end; closes fd.
std::string readToEnd(int fd)
{
    // The loop stops at end of file or on a read error; either way the text read so far is
    // returned.
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    ::close(fd);
    return text;
}

// An exit status that the child and the parent agree means skipped, kept apart from 0 and 1.
constexpr int skippedStatus = 77;

std::string reasonOf(const char *what)
{
    // Reads errno when called, so it must come straight after the call that failed.
    return std::string(what) + ": " + std::strerror(errno);
}

// The message of the first skip or failure recorded in this process's current test.
std::string currentTestMessage(testing::TestPartResult::Type type)
{
    // Inside the forked child this reads the child's own copy of the test result, which the parent
    // never sees.
    const auto *result = testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        if (result->GetTestPartResult(i).type() == type)
            return result->GetTestPartResult(i).message();
    }
    return {};
}

// Programs the body starts (a FUSE daemon) become this process's children, so that they
// are waited for here rather than left to the system; an alarm ends a wait that hangs.
void reapDaemons()
{
    ::alarm(10);
    // Waits until no child is left; if one hangs, the pending alarm's default action ends this
    // process, and the parent then sees a child that did not exit normally.
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
}

[[noreturn]] void exitChild(int status)
{
    // _exit skips stdio flushing, so buffered test output would be lost without this.
    std::fflush(stdout);
    reapDaemons();
    ::_exit(status);
}

[[noreturn]] void runChild(const std::function<void()> &body, int reportFd)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::string skipReason;
    if (::unshare(CLONE_NEWNS) != 0)
        skipReason = reasonOf("unshare(CLONE_NEWNS)");
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        skipReason = reasonOf("making / private");
    if (skipReason.empty()) {
        // An exception must not unwind into the test runner: the child would run on.
        try {
            body();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "unknown exception";
        }
        const auto *result = testing::UnitTest::GetInstance()->current_test_info()->result();
        if (result->Failed())
            exitChild(1);
        if (!result->Skipped())
            exitChild(0);
        // A GTEST_SKIP in the body leaves the test skipped; its message is sent to the parent to
        // repeat.
        skipReason = currentTestMessage(testing::TestPartResult::kSkip);
    }
    (void)!::write(reportFd, skipReason.data(), skipReason.size());
    exitChild(skippedStatus);
}

} // namespace

void RunInPrivateMountNamespace(const std::function<void()> &body)
{
    int report[2];
    // Close-on-exec keeps programs started by the body from holding the write end open, which
    // would keep the parent's read from ever reaching its end.
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    // Flushed before fork so that buffered output is not printed twice, once by each process.
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        runChild(body, report[1]);
    }
    ::close(report[1]);
    // Read before waiting, so that a child whose write fills the pipe cannot block while the
    // parent waits on it.
    const std::string reason = readToEnd(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed (a daemon it started did not end?)";
    if (WEXITSTATUS(status) == skippedStatus)
        GTEST_SKIP() << reason;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check in a private mount namespace failed";
}

namespace {

bool mountNamespacesWork()
{
    // Probed once per process in a throwaway child, so the test process itself never changes
    // namespace.
    static const bool work = [] {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }();
    return work;
}

} // namespace

void RunOnScratchVolume(const std::function<void()> &body)
{
    if (!mountNamespacesWork())
        return body();
    RunInPrivateMountNamespace([&body] {
        TempFolder scratch;
        if (const auto why = MountTmpfs(scratch.path(), "512m"); !why.empty())
            return body();
        const ScopedUnmount unmount(scratch.path());
        ::setenv("TMPDIR", scratch.path().c_str(), 1);
        body();
    });
}

std::optional<std::string> RunProgram(const std::vector<std::string> &argv, bool capture)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        // Standard error always goes to /dev/null; standard output goes to the pipe only when
        // captured.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(capture ? out[1] : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char *> args;
        for (const auto &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Read before waiting, so that a program with a lot of output cannot block on a full pipe.
    const std::string printed = readToEnd(out[0]);
    int status = 0;
    // Yields nothing when fork failed, or when the program was killed or ended with a nonzero
    // status.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return printed;
}

// Like the other mount helpers, returns an empty string on success and the reason otherwise.
std::string MountTmpfs(const std::string &folder, const std::string &size)
{
    const auto options = "size=" + size;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return reasonOf("mounting a tmpfs");
    return {};
}

std::string MountReadOnlyView(const std::string &folder)
{
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return reasonOf("bind-mounting a folder");
    // A bind mount takes read-only only through a remount that changes its flags.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return reasonOf("making a bind mount read-only");
    return {};
}

std::string MountBind(const std::string &folder, const std::string &mountPoint)
{
    if (::mount(folder.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return reasonOf("bind-mounting a folder");
    return {};
}

std::string MountExfat(const std::string &image, long size, const std::string &folder)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return reasonOf("/dev/fuse");
    const int fd = ::open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    // The image file gets its size through ftruncate, without any data being written.
    const bool sized = fd >= 0 && ::ftruncate(fd, size) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!sized)
        return reasonOf("making an image file");
    if (!RunProgram({"mkfs.exfat", image}))
        return "mkfs.exfat (package exfatprogs) failed or is missing";
    return MountExfatImage(image, folder);
}

std::string MountExfatImage(const std::string &image, const std::string &folder)
{
    auto device = RunProgram({"losetup", "--find", "--show", image});
    if (!device || device->empty())
        return "no loop device for the exFAT image (losetup failed)";
    // Strips the trailing newline from the device name that losetup prints.
    device->erase(device->find_last_not_of('\n') + 1);
    const bool mounted = RunProgram({"mount.exfat-fuse", *device, folder}, false).has_value();
    // Detaching a device in use only marks it to go once the volume lets go of it.
    RunProgram({"losetup", "--detach", *device});
    if (!mounted)
        return "mount.exfat-fuse (package exfat-fuse) failed or is missing";
    return {};
}

ScopedUnmount::~ScopedUnmount()
{
    // A busy mount is lazily detached instead, so the folder is let go once nothing uses it.
    if (::umount2(m_folder.c_str(), 0) != 0)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}
