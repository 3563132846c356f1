// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/PosixCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int systemRename(const char *from, const char *to, unsigned int flags)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int systemOpen(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t systemCopyFileRange(int in, int out, size_t length)
{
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

int systemStatfs(const char *path, struct statfs *buffer)
{
    return ::statfs(path, buffer);
}

} // namespace

PosixCalls PosixCalls::system()
{
    return {.rename = systemRename,
            .open = systemOpen,
            .copyFileRange = systemCopyFileRange,
            .read = ::read,
            .write = ::write,
            .fsync = ::fsync,
            .unlink = ::unlink,
            .close = ::close,
            .stat = systemStat,
            .lstat = systemLstat,
            .fstat = systemFstat,
            .fchmod = ::fchmod,
            .futimens = ::futimens,
            .syncfs = ::syncfs,
            .fdatasync = ::fdatasync,
            .flock = ::flock,
            .mkdir = ::mkdir,
            .opendir = ::opendir,
            .readdir = ::readdir,
            .closedir = ::closedir,
            .statfs = systemStatfs,
            .flistxattr = ::flistxattr,
            .fgetxattr = ::fgetxattr,
            .fsetxattr = ::fsetxattr};
}

int SyncFolder(const PosixCalls &calls, const std::string &folder)
{
    const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    const int error = calls.fsync(fd) == 0 ? 0 : errno;
    calls.close(fd);
    return error;
}

FolderVolume VolumeOf(const PosixCalls &calls, const std::string &folder)
{
    struct stat st;
    struct statfs fs;
    if (calls.stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        calls.statfs(folder.c_str(), &fs) != 0)
        return {};
    std::uint64_t fsid = 0;
    static_assert(sizeof fs.f_fsid == sizeof fsid);
    std::memcpy(&fsid, &fs.f_fsid, sizeof fsid);
    return {std::uint64_t(st.st_dev), fsid, std::uint64_t(st.st_ino)};
}
