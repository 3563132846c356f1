// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FileSystem.h"

#include <deque>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

// The system calls that change files, replaceable so that tests can make any of them fail.
// Each keeps its system call's convention: -1 (or a negative count) and errno on failure.
struct PosixCalls
{
    int (*rename)(const char *from, const char *to, unsigned int flags);
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*copyFileRange)(int in, int out, size_t length);
    ssize_t (*read)(int fd, void *buffer, size_t size);
    ssize_t (*write)(int fd, const void *buffer, size_t size);
    int (*fsync)(int fd);
    int (*unlink)(const char *path);

    static PosixCalls system();
};

// The file operations on a POSIX system. A move is a rename(2) that first leaves a taken
// name alone, then replaces it atomically (unless it is another link of the file); across
// volumes it copies to a hidden temporary beside the target, flushes it, renames it into
// place and only then removes the source. A copy never truncates a file in
// place: it creates the target exclusively, or writes a temporary and renames it over the
// target. Folder keys are learnt once per object, so use one object per run.
class PosixFileSystem : public FileSystem
{
public:
    explicit PosixFileSystem(const PosixCalls &calls = PosixCalls::system());

    bool exists(const std::string &path) override;
    int remove(const std::string &path) override;
    int move(const std::string &from, const std::string &to, Replace replace) override;
    int copy(const std::string &from, const std::string &to, Replace replace) override;
    std::string nameKey(const std::string &path, PathRole role) override;

private:
    struct Folder
    {
        std::string key;
        bool ignoresCase = false;
    };

    struct PathHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    const Folder &folder(std::string_view path, std::string_view name);
    Folder *identify(const std::string &path, std::string_view name);
    Folder *add(std::string key, bool ignoresCase);
    int rename(const std::string &from, const std::string &to, Replace replace);
    int moveAcross(const std::string &from, const std::string &to, Replace replace);
    int writeBeside(int in, const struct stat &source, const std::string &to, Replace replace);
    int fill(int in, const struct stat &source, int out);
    int copyData(int in, int out);

    PosixCalls m_calls;
    // Folders by the spelling they were reached through, and by device and inode: every
    // spelling of one folder leads to one entry, which holds how that folder compares names.
    std::unordered_map<std::string, Folder *, PathHash, std::equal_to<>> m_bySpelling;
    std::unordered_map<std::string, Folder *> m_byObject;
    std::deque<Folder> m_folders;
};
