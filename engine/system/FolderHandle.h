// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

// A descriptor that closes itself.
class FileHandle
{
public:
    FileHandle() = default;
    FileHandle(const PosixCalls &calls, int fd) : m_close(calls.close), m_fd(fd) {}
    FileHandle(FileHandle &&other) noexcept : m_close(other.m_close), m_fd(other.release()) {}
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle() { reset(); }

    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release();
    void reset();
    // Closes now, with what close(2) reports: some file systems report a late write error only
    // there.
    [[nodiscard]] int close();

private:
    int (*m_close)(int) = nullptr;
    int m_fd = -1;
};

// A folder being read (readdir), which closes itself.
class DirHandle
{
public:
    DirHandle(const PosixCalls &calls, DIR *dir) : m_closedir(calls.closedir), m_dir(dir) {}
    DirHandle(const DirHandle &) = delete;
    DirHandle &operator=(const DirHandle &) = delete;
    ~DirHandle();

    DIR *get() const { return m_dir; }
    explicit operator bool() const { return m_dir != nullptr; }

private:
    int (*m_closedir)(DIR *) = nullptr;
    DIR *m_dir = nullptr;
};

// Makes folder and the folders above it that are missing (mode 0700), following links.
[[nodiscard]] int MakeFolders(const PosixCalls &calls, const std::string &folder);

// Folders that belong to this program alone (its state folder and what lies in it) and the
// folders of a trash are reached only through descriptors of folders opened without following
// links, each a real folder owned by uid: a link planted at any of their names, or a file of
// another kind, can never lead a removal or a rename outside.
//
// Opens name in the folder parent that way: ELOOP or ENOTDIR for a link or another kind of
// file, EPERM for a folder of someone else's.
[[nodiscard]] int OpenOwnFolder(const PosixCalls &calls, int parent, const char *name, uid_t uid,
                                FileHandle &folder);
// The same, making the folder (0700) where it is missing. An entry at the name that is no
// folder of ours is first set aside (see SetAside) for a person to look at.
[[nodiscard]] int MakeOwnFolder(const PosixCalls &calls, int parent, const char *name, uid_t uid,
                                FileHandle &folder);

// The program's state folder at path: the folders above it are the user's own (a link among
// them is the user's choice, followed, and made where missing when make is set); path's own
// folder is opened as OpenOwnFolder (or MakeOwnFolder) opens it.
[[nodiscard]] int OpenStateFolder(const PosixCalls &calls, const std::string &path, bool make,
                                  FileHandle &folder);
// The folder name inside the state folder at statePath, opened (or made) the same way.
[[nodiscard]] int OpenStateSubfolder(const PosixCalls &calls, const std::string &statePath,
                                     const char *name, bool make, FileHandle &folder);

// Renames name in folder aside (".refused" appended, then ".refused.2" and on where taken) and
// flushes the folder: kept for a person, never acted on again.
[[nodiscard]] int SetAside(const PosixCalls &calls, int folder, const std::string &name);

// Whether st is a regular file of uid's: the only kind of file read from a state folder.
bool IsOwnRegularFile(const struct stat &st, uid_t uid);

// Hands each name in the folder open as folder (but "." and "..") to each, in no order; false
// where the folder cannot be read.
bool ForEachEntry(const PosixCalls &calls, int folder,
                  const std::function<void(std::string_view name)> &each);
