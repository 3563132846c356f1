// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/PosixCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// renameat2 is used so that callers can pass flags such as RENAME_NOREPLACE.
int systemRename(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int systemOpen(int folder, const char *path, int flags, mode_t mode)
{
    return ::openat(folder, path, flags, mode);
}

int systemUnlink(int folder, const char *path)
{
    // Flag 0 removes only entries that are not folders; unlinkat needs AT_REMOVEDIR for a folder.
    return ::unlinkat(folder, path, 0);
}

ssize_t systemCopyFileRange(int in, int out, size_t length)
{
    // Null offsets make the call use and advance each descriptor's own file position.
    return ::copy_file_range(in, nullptr, out, nullptr, length, 0);
}

int systemStat(const char *path, struct stat *st)
{
    return ::stat(path, st);
}

int systemLstat(const char *path, struct stat *st)
{
    return ::lstat(path, st);
}

int systemFstat(int fd, struct stat *st)
{
    return ::fstat(fd, st);
}

int systemFstatat(int folder, const char *path, struct stat *st, int flags)
{
    return ::fstatat(folder, path, st, flags);
}

int systemStatfs(const char *path, struct statfs *buffer)
{
    return ::statfs(path, buffer);
}

int systemStatx(int dirfd, const char *path, int flags, unsigned int mask, struct statx *buffer)
{
    return ::statx(dirfd, path, flags, mask, buffer);
}

char *systemRealpath(const char *path, char *resolved)
{
    return ::realpath(path, resolved);
}

int systemIoctl(int fd, unsigned long request, void *argument)
{
    return ::ioctl(fd, request, argument);
}

int systemKill(pid_t pid, int signal)
{
    return ::kill(pid, signal);
}

time_t systemNow()
{
    return ::time(nullptr);
}

// KeepsInodes compares this with the f_type that statfs reports.
constexpr long fuseMagic = 0x65735546;

} // namespace

PosixCalls PosixCalls::system()
{
    // C++ designated initializers must follow the declaration order of PosixCalls, so a member
    // added there needs its entry at the same place here. The wrappers above stand in where a
    // library call's signature differs from the member's.
    return {.rename = systemRename,
            .open = systemOpen,
            .copyFileRange = systemCopyFileRange,
            .read = ::read,
            .write = ::write,
            .fsync = ::fsync,
            .unlink = systemUnlink,
            .close = ::close,
            .stat = systemStat,
            .lstat = systemLstat,
            .fstat = systemFstat,
            .fstatat = systemFstatat,
            .fchmod = ::fchmod,
            .ftruncate = ::ftruncate,
            .futimens = ::futimens,
            .syncfs = ::syncfs,
            .fdatasync = ::fdatasync,
            .flock = ::flock,
            .mkdir = ::mkdirat,
            .opendir = ::opendir,
            .fdopendir = ::fdopendir,
            .readdir = ::readdir,
            .closedir = ::closedir,
            .statfs = systemStatfs,
            .flistxattr = ::flistxattr,
            .fgetxattr = ::fgetxattr,
            .fsetxattr = ::fsetxattr,
            .statx = systemStatx,
            .realpath = systemRealpath,
            .ioctl = systemIoctl,
            .kill = systemKill,
            .now = systemNow,
            .clockGetTime = ::clock_gettime};
}

int WriteAll(const PosixCalls &calls, int fd, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    // done counts the bytes accepted so far; after a short write, the next write resumes at bytes
    // + done with the rest.
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = calls.write(fd, bytes + done, size - done);
        // A write of zero bytes makes no progress and would loop forever, so it ends the call with
        // EIO. EINTR retries without moving on.
        if (put > 0)
            done += std::size_t(put);
        else if (put == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

ssize_t ReadSome(const PosixCalls &calls, int fd, void *data, std::size_t size)
{
    for (;;) {
        const ssize_t got = calls.read(fd, data, size);
        // Only an interrupted read is repeated. A count, end of file (0) or any other error is
        // returned with errno intact.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int ReadAll(const PosixCalls &calls, int fd, std::string &text, std::size_t limit)
{
    // text is cleared first, so it holds only what this call read. On an error it keeps the part
    // read before the error.
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ReadSome(calls, fd, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0)
            return errno;
        // The limit is checked before appending. With limit 65536, a file of exactly 65536 bytes
        // is read whole, while one more byte makes the sum 65537 and returns EFBIG.
        if (text.size() + std::size_t(got) > limit)
            return EFBIG;
        text.append(buffer, std::size_t(got));
    }
}

int SyncFolder(const PosixCalls &calls, const std::string &folder)
{
    const int fd = calls.open(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // errno is captured before close, which could change it.
    const int error = calls.fsync(fd) == 0 ? 0 : errno;
    calls.close(fd);
    return error;
}

std::int64_t WallClockNs(const PosixCalls &calls, clockid_t clock)
{
    struct timespec time;
    if (calls.clockGetTime(clock, &time) != 0)
        return 0;
    // Seconds are scaled to nanoseconds in 64 bits: tv_sec 2 and tv_nsec 5 give 2000000005.
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FolderVolume VolumeOf(const PosixCalls &calls, const std::string &folder)
{
    struct stat st;
    struct statfs fs;
    // stat follows links, so a link to a folder reports the folder's volume. Anything that is not
    // a folder, or a failed call, gives an empty FolderVolume.
    if (calls.stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        calls.statfs(folder.c_str(), &fs) != 0)
        return {};
    std::uint64_t fsid = 0;
    // f_fsid is copied bytewise into one integer; the assertion stops the build where the two
    // sizes differ.
    static_assert(sizeof fs.f_fsid == sizeof fsid);
    std::memcpy(&fsid, &fs.f_fsid, sizeof fsid);
    // The fields are the device, the file system id and the folder's own inode number, in that
    // order.
    return {std::uint64_t(st.st_dev), fsid, std::uint64_t(st.st_ino)};
}

bool KeepsInodes(const PosixCalls &calls, const std::string &folder)
{
    struct statfs fs;
    // A failed statfs counts as keeping inodes. Otherwise only a volume whose f_type equals
    // fuseMagic is reported as not keeping them.
    return calls.statfs(folder.c_str(), &fs) != 0 || long(fs.f_type) != fuseMagic;
}
