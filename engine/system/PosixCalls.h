// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

// Every system call the engine makes on files and folders (and the clock the Trash dates its
// entries by), replaceable so that tests can make any of them fail (or stop the process
// before it). Each keeps its system call's convention: -1 (or a negative count, or null) and
// errno on failure.
struct PosixCalls
{
    // Paths are taken relative to a folder's descriptor, or AT_FDCWD, as the *at calls take
    // them: the state folder and the Trash are reached only through folders opened without
    // following links.
    int (*rename)(int fromFolder, const char *from, int toFolder, const char *to,
                  unsigned int flags);
    int (*open)(int folder, const char *path, int flags, mode_t mode);
    ssize_t (*copyFileRange)(int in, int out, size_t length);
    ssize_t (*read)(int fd, void *buffer, size_t size);
    ssize_t (*write)(int fd, const void *buffer, size_t size);
    int (*fsync)(int fd);
    int (*unlink)(int folder, const char *path);
    int (*close)(int fd);
    int (*stat)(const char *path, struct stat *st);  // follows links
    int (*lstat)(const char *path, struct stat *st); // does not
    int (*fstat)(int fd, struct stat *st);
    int (*fstatat)(int folder, const char *path, struct stat *st, int flags);
    int (*fchmod)(int fd, mode_t mode);
    int (*ftruncate)(int fd, off_t length);
    int (*futimens)(int fd, const struct timespec times[2]);
    int (*syncfs)(int fd);
    int (*fdatasync)(int fd);
    int (*flock)(int fd, int operation);
    int (*mkdir)(int folder, const char *path, mode_t mode);
    DIR *(*opendir)(const char *path);
    DIR *(*fdopendir)(int fd); // takes fd over
    struct dirent *(*readdir)(DIR *dir);
    int (*closedir)(DIR *dir);
    int (*statfs)(const char *path, struct statfs *buffer);
    ssize_t (*flistxattr)(int fd, char *list, size_t size);
    ssize_t (*fgetxattr)(int fd, const char *name, void *value, size_t size);
    int (*fsetxattr)(int fd, const char *name, const void *value, size_t size, int flags);
    int (*statx)(int dirfd, const char *path, int flags, unsigned int mask, struct statx *buffer);
    char *(*realpath)(const char *path, char *resolved);
    int (*ioctl)(int fd, unsigned long request, void *argument);
    // Whether a process lives: signal 0 only asks.
    int (*kill)(pid_t pid, int signal);
    time_t (*now)();
    int (*clockGetTime)(clockid_t clock, struct timespec *time);

    static PosixCalls system();
};

// Writes all of data to fd, again after interruptions and short writes: 0 or an errno (EIO
// where a write makes no progress).
[[nodiscard]] int WriteAll(const PosixCalls &calls, int fd, const void *data, std::size_t size);
// One read(2) of up to size bytes, retried while a signal interrupts it.
[[nodiscard]] ssize_t ReadSome(const PosixCalls &calls, int fd, void *data, std::size_t size);
// The open file fd read to its end; EFBIG beyond limit bytes.
[[nodiscard]] int ReadAll(const PosixCalls &calls, int fd, std::string &text, std::size_t limit);

// Flushes a folder's entries (the names made, renamed or removed in it) through calls.
[[nodiscard]] int SyncFolder(const PosixCalls &calls, const std::string &folder);

// The wall clock in nanoseconds since the epoch, by clock (CLOCK_REALTIME or its coarse
// kind); 0 where it cannot be read.
std::int64_t WallClockNs(const PosixCalls &calls, clockid_t clock = CLOCK_REALTIME);

// The volume a folder is on now; nothing known where it cannot be looked at.
FolderVolume VolumeOf(const PosixCalls &calls, const std::string &folder);

// Whether the volume holding folder keeps a file's inode number from one look to the next:
// FUSE volumes may number a file anew each time. Assumed where the volume cannot be asked.
bool KeepsInodes(const PosixCalls &calls, const std::string &folder);
