// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <sys/stat.h>

// What a file is, as far as a later look can tell: device and inode where the volume keeps
// them, and size and modification time for the volumes that do not (FUSE exFAT gives a name
// a new inode number; a volume mounted again may get another device number).
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1; // -1: no file
    std::int64_t mtimeNs = 0;
    bool regular = false; // known to be a regular file (not recorded in a journal)
    bool folder = false;  // a folder (not recorded in a journal)

    bool exists() const { return size >= 0; }
    // A listing gives a file's inode alone.
    bool timesKnown() const { return size != 0 || mtimeNs != 0; }
    bool operator==(const FileIdentity &) const = default;
};

// The identity a look (stat, lstat, fstat) found.
inline FileIdentity IdentityOf(const struct stat &st)
{
    return {
        std::uint64_t(st.st_dev), std::uint64_t(st.st_ino),
        std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        S_ISREG(st.st_mode),      S_ISDIR(st.st_mode)};
}

// Whether two looks found the same file. trustInodes is false on volumes whose inode
// numbers do not last; where the devices differ, the volume was mounted again. An inode
// number freed by a removal is soon given to a new file, so where both looks know the size
// and modification time (a listing gives neither), those must agree too.
inline bool SameFile(const FileIdentity &a, const FileIdentity &b, bool trustInodes)
{
    if (!a.exists() || !b.exists())
        return false;
    const bool sameTimes = a.size == b.size && a.mtimeNs == b.mtimeNs;
    if (trustInodes && a.device == b.device) {
        return a.inode == b.inode && (!a.timesKnown() || !b.timesKnown() || sameTimes);
    }
    return sameTimes;
}

// What a folder of the run was on when the run began: a volume plugged in again may come
// back under another device number, and another volume may take the old one. fsid is the
// file system's own id (statfs), 0 where the volume gives none.
struct FolderVolume
{
    std::uint64_t device = 0;
    std::uint64_t fsid = 0;
    std::uint64_t inode = 0; // of the folder; 0: not looked at

    bool known() const { return inode != 0; }
    bool operator==(const FolderVolume &) const = default;
};

// Whether a folder looked at now is the one recorded: the same folder inode on the same file
// system, known by its id where it has one (the device number may change when a disk is
// plugged in again), else by its device number.
inline bool SameVolume(const FolderVolume &was, const FolderVolume &now)
{
    if (!was.known() || now.inode != was.inode)
        return false;
    return was.fsid != 0 ? now.fsid == was.fsid : now.device == was.device;
}
