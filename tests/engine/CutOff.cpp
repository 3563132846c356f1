// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CutOff.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A run reads its folders' listings on a second thread.
std::atomic<long> calls = 0;
std::atomic<long> killAt = -1;
const PosixCalls realPosix = PosixCalls::system();

void step()
{
    if (calls++ == killAt)
        ::kill(::getpid(), SIGKILL);
}

template <auto Member> struct Counted;

template <typename R, typename... A, R (*PosixCalls::*Member)(A...)> struct Counted<Member>
{
    static R call(A... args)
    {
        step();
        return (realPosix.*Member)(args...);
    }
};

} // namespace

PosixCalls CountedCalls::posix()
{
    return {.rename = Counted<&PosixCalls::rename>::call,
            .open = Counted<&PosixCalls::open>::call,
            .copyFileRange = Counted<&PosixCalls::copyFileRange>::call,
            .read = Counted<&PosixCalls::read>::call,
            .write = Counted<&PosixCalls::write>::call,
            .fsync = Counted<&PosixCalls::fsync>::call,
            .unlink = Counted<&PosixCalls::unlink>::call,
            .close = Counted<&PosixCalls::close>::call,
            .stat = Counted<&PosixCalls::stat>::call,
            .lstat = Counted<&PosixCalls::lstat>::call,
            .fstat = Counted<&PosixCalls::fstat>::call,
            .fstatat = Counted<&PosixCalls::fstatat>::call,
            .fchmod = Counted<&PosixCalls::fchmod>::call,
            .ftruncate = Counted<&PosixCalls::ftruncate>::call,
            .futimens = Counted<&PosixCalls::futimens>::call,
            .syncfs = Counted<&PosixCalls::syncfs>::call,
            .fdatasync = Counted<&PosixCalls::fdatasync>::call,
            .flock = Counted<&PosixCalls::flock>::call,
            .mkdir = Counted<&PosixCalls::mkdir>::call,
            .opendir = Counted<&PosixCalls::opendir>::call,
            .fdopendir = Counted<&PosixCalls::fdopendir>::call,
            // No kill point: reading a listing changes nothing, and how many entries a folder
            // such as /tmp holds (and so where the calls after it fall) changes with whatever
            // else runs; a case look reads every folder from the root down.
            .readdir = realPosix.readdir,
            .closedir = Counted<&PosixCalls::closedir>::call,
            .statfs = Counted<&PosixCalls::statfs>::call,
            .flistxattr = Counted<&PosixCalls::flistxattr>::call,
            .fgetxattr = Counted<&PosixCalls::fgetxattr>::call,
            .fsetxattr = Counted<&PosixCalls::fsetxattr>::call,
            .statx = Counted<&PosixCalls::statx>::call,
            .realpath = Counted<&PosixCalls::realpath>::call,
            .ioctl = Counted<&PosixCalls::ioctl>::call,
            .kill = Counted<&PosixCalls::kill>::call,
            .now = Counted<&PosixCalls::now>::call,
            // Reading the clock changes nothing on disk either.
            .clockGetTime = realPosix.clockGetTime};
}

void CountedCalls::reset(long killBefore)
{
    calls = 0;
    killAt = killBefore;
}

long CountedCalls::count()
{
    return calls;
}

CutOffEnd RunCutOff(long n, const std::function<void()> &body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        CountedCalls::reset(n);
        body();
        std::_Exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return CutOffEnd::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return CutOffEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CutOffEnd::Finished : CutOffEnd::Failed;
}
