// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/FolderLock.h"

#include "engine/journal/RunJournal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <utility>

namespace {

std::vector<std::pair<dev_t, ino_t>> identitiesOf(const PosixCalls &calls,
                                                  const std::vector<std::string> &folders)
{
    std::vector<std::pair<dev_t, ino_t>> ids;
    for (const auto &folder : folders) {
        struct stat st;
        if (calls.stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ids.emplace_back(st.st_dev, st.st_ino);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Whether the open lock file is still the one under its name: a run that ended removed it.
bool stillNamed(const PosixCalls &calls, int fd, const std::string &path)
{
    struct stat held, named;
    return calls.fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
           calls.lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

} // namespace

int FolderLocks::lock(const std::string &stateFolder, const std::vector<std::string> &folders)
{
    release();
    if (stateFolder.empty())
        return ENOENT;
    const std::string lockFolder = stateFolder + "/locks";
    if (const int error = MakeFolders(m_calls, lockFolder))
        return error;
    for (const auto &[device, inode] : identitiesOf(m_calls, folders)) {
        const auto path = lockFolder + "/" + std::to_string(device) + "-" + std::to_string(inode);
        if (const int error = take(path)) {
            release();
            return error;
        }
    }
    return 0;
}

// The lock file goes when its run ends, so a waiter may find it has locked a file that is
// no longer under the name: it tries again with the file now there.
int FolderLocks::take(const std::string &path)
{
    for (;;) {
        const int fd = m_calls.open(path.c_str(),
                                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        int error = 0;
        while (m_calls.flock(fd, LOCK_EX) != 0 && !error)
            error = errno == EINTR ? 0 : errno;
        if (!error && stillNamed(m_calls, fd, path)) {
            m_held.push_back({fd, path});
            return 0;
        }
        m_calls.close(fd);
        if (error)
            return error;
    }
}

void FolderLocks::release()
{
    for (const auto &[fd, path] : m_held) {
        m_calls.unlink(path.c_str());
        m_calls.close(fd);
    }
    m_held.clear();
}

void RemoveStaleFolderLocks(const PosixCalls &calls, const std::string &stateFolder)
{
    const std::string lockFolder = stateFolder + "/locks";
    DIR *dir = calls.opendir(lockFolder.c_str());
    if (!dir)
        return;
    std::vector<std::string> paths;
    while (const dirent *entry = calls.readdir(dir)) {
        if (entry->d_name[0] != '.')
            paths.push_back(lockFolder + "/" + entry->d_name);
    }
    calls.closedir(dir);
    for (const auto &path : paths) {
        const int fd = calls.open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0)
            continue;
        if (calls.flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(calls, fd, path))
            calls.unlink(path.c_str());
        calls.close(fd);
    }
}
