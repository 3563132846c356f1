// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <string>
#include <vector>

// One run per folder at a time, in this process or any other: a run holds an exclusive lock
// (flock) on a lock file per folder, named after the folder's device and inode, in the
// state folder, removed again when the run ends. Taken in one order by every run, so two runs never
// wait on each other in a circle. The locks go with the object.
class FolderLocks
{
public:
    explicit FolderLocks(const PosixCalls &calls) : m_calls(calls) {}
    FolderLocks(const FolderLocks &) = delete;
    FolderLocks &operator=(const FolderLocks &) = delete;
    ~FolderLocks() { release(); }

    // Waits until every folder is free, then holds them. A folder that cannot be looked at
    // is not locked: the run fails on it anyway.
    [[nodiscard]] int lock(const std::string &stateFolder, const std::vector<std::string> &folders);
    void release();

private:
    struct Held
    {
        int fd;
        std::string path;
    };

    int take(const std::string &path);

    PosixCalls m_calls;
    std::vector<Held> m_held;
};

// Removes the lock files that runs killed before their end left, and that nobody holds.
void RemoveStaleFolderLocks(const PosixCalls &calls, const std::string &stateFolder);
