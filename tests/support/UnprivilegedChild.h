// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
// Exit codes of the child itself; the body's own codes stay below them.
constexpr int CannotDropPrivileges = 125;
constexpr int BodyThrew = 126;

// Runs body in a child process, as the unprivileged user "nobody" when the tests run as root
// (as CI does), so that permission bits apply to it. Returns the body's result, or 128 plus the
// signal that ended the child (a hung child is ended after timeoutSeconds), or -1 when no child
// could be started. The body must not use GoogleTest's assertions: it reports by its result.
inline int run(const std::function<int()> &body, unsigned timeoutSeconds = 30)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(timeoutSeconds);
        if (getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NoGroup) != 0 || setuid(Nobody) != 0))
            _exit(CannotDropPrivileges);
        int result = BodyThrew;
        try {
            result = body();
        } catch (...) {
        }
        _exit(result);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace unprivileged
