// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/FolderHandle.h"
#include "engine/system/PosixCalls.h"

#include <string>
#include <vector>

// One run per folder at a time, in this process or any other: a run holds an exclusive lock
// (flock) on a lock file per folder, named after the folder's device and inode, in the state
// folder's locks/, removed again when the run ends. Taken in one order by every run, so two
// runs never wait on each other in a circle. The locks go with the object.
//
// A lock file holds the path of its folder, so that a run whose journal is lost can still be
// told by the folders it held (see StaleLockedFolders). Anything at a lock's name that is no
// regular file of ours (a link, a FIFO, a folder) is set aside and a fresh file takes its place.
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
        FileHandle file;
        std::string name;
    };

    int take(const std::string &name, const std::string &folder);

    PosixCalls m_calls;
    FileHandle m_folder;
    std::vector<Held> m_held;
};

// How many times a lock is tried afresh (its file removed by the run that held it, or set
// aside) before the run gives up with EAGAIN.
inline constexpr int LockAttempts = 1000;

// Removes the lock files that runs killed before their end left, and that nobody holds; sets
// aside whatever else bears a lock's name.
void RemoveStaleFolderLocks(const PosixCalls &calls, const std::string &stateFolder);

// The folders whose lock files runs killed before their end left (nobody holds them), each
// still the folder its lock is named after.
std::vector<std::string> StaleLockedFolders(const PosixCalls &calls,
                                            const std::string &stateFolder);
