// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CutOff.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long calls = 0;
long killAt = -1;
const PosixCalls realPosix = PosixCalls::system();
const TrashCalls realTrash = TrashCalls::system();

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

template <auto Member> struct CountedTrash;

template <typename R, typename... A, R (*TrashCalls::*Member)(A...)> struct CountedTrash<Member>
{
    static R call(A... args)
    {
        step();
        return (realTrash.*Member)(args...);
    }
};

} // namespace

PosixCalls CountedCalls::posix()
{
    return {Counted<&PosixCalls::rename>::call,        Counted<&PosixCalls::open>::call,
            Counted<&PosixCalls::copyFileRange>::call, Counted<&PosixCalls::read>::call,
            Counted<&PosixCalls::write>::call,         Counted<&PosixCalls::fsync>::call,
            Counted<&PosixCalls::unlink>::call,        Counted<&PosixCalls::close>::call,
            Counted<&PosixCalls::stat>::call,          Counted<&PosixCalls::lstat>::call,
            Counted<&PosixCalls::fstat>::call,         Counted<&PosixCalls::fchmod>::call,
            Counted<&PosixCalls::futimens>::call,      Counted<&PosixCalls::syncfs>::call,
            Counted<&PosixCalls::fdatasync>::call,     Counted<&PosixCalls::flock>::call,
            Counted<&PosixCalls::mkdir>::call,         Counted<&PosixCalls::opendir>::call,
            Counted<&PosixCalls::readdir>::call,       Counted<&PosixCalls::closedir>::call,
            Counted<&PosixCalls::statfs>::call,        Counted<&PosixCalls::flistxattr>::call,
            Counted<&PosixCalls::fgetxattr>::call,     Counted<&PosixCalls::fsetxattr>::call};
}

TrashCalls CountedCalls::trash()
{
    return {CountedTrash<&TrashCalls::statx>::call,  CountedTrash<&TrashCalls::mkdir>::call,
            CountedTrash<&TrashCalls::open>::call,   CountedTrash<&TrashCalls::write>::call,
            CountedTrash<&TrashCalls::close>::call,  CountedTrash<&TrashCalls::rename>::call,
            CountedTrash<&TrashCalls::unlink>::call, CountedTrash<&TrashCalls::syncfs>::call,
            CountedTrash<&TrashCalls::now>::call};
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
