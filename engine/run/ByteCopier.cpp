// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/ByteCopier.h"

#include <cerrno>
#include <sys/stat.h>

ByteCopier::ByteCopier(const PosixCalls &calls) : m_calls(calls) {}

// The copy keeps the permission bits and the times where the file system can hold them
// (FAT-like volumes cannot; that costs no content).
int ByteCopier::fill(int in, const struct stat &source, int out)
{
    if (const int error = copyData(in, out, source.st_size))
        return error;
    m_calls.fchmod(out, source.st_mode & 07777);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    m_calls.futimens(out, times);
    return 0;
}

// Copies what the source held when it was opened: once that size is reached, no call is
// spent on finding the end.
int ByteCopier::copyData(int in, int out, off_t size)
{
    constexpr size_t chunk = size_t(1) << 30;
    for (off_t done = 0;;) {
        if (done >= size)
            return 0;
        const ssize_t copied = m_calls.copyFileRange(in, out, chunk);
        if (copied > 0) {
            done += copied;
            continue;
        }
        if (copied == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return errno;
    }
    // Volumes that cannot copy in the kernel: read and write.
    auto &buffer = m_buffer;
    buffer.resize(size_t(1) << 17);
    for (;;) {
        const ssize_t got = ReadSome(m_calls, in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0)
            return errno;
        if (const int error = WriteAll(m_calls, out, buffer.data(), std::size_t(got)))
            return error;
    }
}
