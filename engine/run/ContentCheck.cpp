// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/ContentCheck.h"

#include "engine/system/FolderHandle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace {

// Opens path read only, with O_NONBLOCK so a FIFO or device cannot stall the open and O_NOCTTY so
// it never becomes the controlling terminal; the handle is kept only when fstat succeeds and shows
// a regular file, otherwise it is reset and tests false.
FileHandle openRegular(const PosixCalls &calls, const std::string &path, int flags, struct stat &st)
{
    FileHandle file(calls, calls.open(AT_FDCWD, path.c_str(),
                                      O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0));
    if (file && (calls.fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)))
        file.reset();
    return file;
}

// Fills buffer from fd to its end or its size: the count read, -1 on an error.
ssize_t readFull(const PosixCalls &calls, int fd, char *buffer, std::size_t size)
{
    std::size_t done = 0;
    // ReadSome may return fewer bytes than asked, so the loop goes on until size is reached; only
    // end of file stops it short.
    while (done < size) {
        const ssize_t got = ReadSome(calls, fd, buffer + done, size - done);
        if (got == 0)
            break;
        if (got < 0)
            return -1;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

} // namespace

bool HoldsStartOf(const PosixCalls &calls, const std::string &part, const std::string &whole)
{
    struct stat partSt, wholeSt;
    // O_NOFOLLOW makes a link at part fail to open, while whole may be reached through a link.
    const auto partFile = openRegular(calls, part, O_NOFOLLOW, partSt);
    if (!partFile)
        return false;
    const auto wholeFile = openRegular(calls, whole, 0, wholeSt);
    if (!wholeFile)
        return false;
    const int partFd = partFile.fd();
    const int wholeFd = wholeFile.fd();
    // A part longer than whole cannot be its start.
    if (partSt.st_size > wholeSt.st_size)
        return false;
    constexpr std::size_t chunk = 1 << 16;
    std::vector<char> a(chunk), b(chunk);
    // Compares 64 KiB at a time: a 100000-byte part reads 65536 and then 34464 bytes from each
    // file; a short read from either means that file shrank, and the answer is false.
    for (off_t left = partSt.st_size; left > 0;) {
        const auto want = std::size_t(std::min<off_t>(left, off_t(chunk)));
        if (readFull(calls, partFd, a.data(), want) != ssize_t(want) ||
            readFull(calls, wholeFd, b.data(), want) != ssize_t(want) ||
            std::memcmp(a.data(), b.data(), want) != 0)
            return false;
        left -= off_t(want);
    }
    // Grown meanwhile: not what was looked at.
    return readFull(calls, partFd, a.data(), 1) == 0;
}
