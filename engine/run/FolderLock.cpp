// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/FolderLock.h"

#include "engine/journal/RunJournal.h"
#include "engine/system/DurableFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char *lockFolderName = "locks";
constexpr std::size_t maxLockText = 1 << 16;

std::string lockName(dev_t device, ino_t inode)
{
    return std::to_string(device) + "-" + std::to_string(inode);
}

// Only names lockName makes: anything else in the folder (set-aside files among them) is no
// lock.
bool isLockName(std::string_view name)
{
    const auto dash = name.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.size() <= 20 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) &&
           digits(name.substr(dash + 1));
}

struct FolderId
{
    dev_t device;
    ino_t inode;
    std::string path;
};

std::vector<FolderId> identitiesOf(const PosixCalls &calls, const std::vector<std::string> &folders)
{
    std::vector<FolderId> ids;
    for (const auto &folder : folders) {
        struct stat st;
        if (calls.stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ids.push_back({st.st_dev, st.st_ino, folder});
    }
    const auto key = [](const FolderId &id) { return std::pair(id.device, id.inode); };
    std::sort(ids.begin(), ids.end(),
              [&](const auto &a, const auto &b) { return key(a) < key(b); });
    ids.erase(std::unique(ids.begin(), ids.end(),
                          [&](const auto &a, const auto &b) { return key(a) == key(b); }),
              ids.end());
    return ids;
}

// Whether the open lock file is a regular file of ours still under its name: a run that ended
// removed it.
bool stillNamed(const PosixCalls &calls, int fd, int folder, const std::string &name)
{
    struct stat held, named;
    return calls.fstat(fd, &held) == 0 && IsOwnRegularFile(held, ::geteuid()) &&
           calls.fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

// Whether name is free to take or a regular file of ours; whatever else bears it is set aside.
int clearName(const PosixCalls &calls, int folder, const std::string &name)
{
    struct stat st;
    if (calls.fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    return IsOwnRegularFile(st, ::geteuid()) ? 0 : SetAside(calls, folder, name);
}

// Never blocks on what is not a regular file, and never follows a link.
int openLockFile(const PosixCalls &calls, int folder, const std::string &name, int flags)
{
    return calls.open(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      0600);
}

int lockFolderOf(const PosixCalls &calls, const std::string &stateFolder, bool make,
                 FileHandle &folder)
{
    return OpenStateSubfolder(calls, stateFolder, lockFolderName, make, folder);
}

// The folder path a lock file holds, when it still names the folder the lock is named after.
std::string lockedFolder(const PosixCalls &calls, int fd, std::string_view name)
{
    std::string text;
    if (ReadAll(calls, fd, text, maxLockText) != 0)
        return {};
    if (text.empty() || text.back() != '\n' || text.front() != '/')
        return {};
    text.pop_back();
    struct stat st;
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos ||
        calls.stat(text.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        lockName(st.st_dev, st.st_ino) != name)
        return {};
    return text;
}

// Calls each with every lock file that no live run holds, opened and locked.
template <typename Each>
void forEachStaleLock(const PosixCalls &calls, const std::string &stateFolder, Each each)
{
    FileHandle folder;
    if (lockFolderOf(calls, stateFolder, false, folder) != 0)
        return;
    std::vector<std::string> names;
    ForEachEntry(calls, folder.fd(), [&names](std::string_view name) {
        if (isLockName(name))
            names.emplace_back(name);
    });
    for (const auto &name : names) {
        if (clearName(calls, folder.fd(), name) != 0)
            continue;
        const int fd = openLockFile(calls, folder.fd(), name, O_RDWR);
        if (fd < 0)
            continue;
        const FileHandle lock(calls, fd);
        if (calls.flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(calls, fd, folder.fd(), name))
            each(folder.fd(), name, fd);
    }
}

} // namespace

int FolderLocks::lock(const std::string &stateFolder, const std::vector<std::string> &folders)
{
    release();
    if (const int error = lockFolderOf(m_calls, stateFolder, true, m_folder))
        return error;
    for (const auto &id : identitiesOf(m_calls, folders)) {
        if (const int error = take(lockName(id.device, id.inode), id.path)) {
            release();
            return error;
        }
    }
    return 0;
}

// The lock file goes when its run ends, so a waiter may find it has locked a file that is
// no longer under the name: it tries again with the file now there.
int FolderLocks::take(const std::string &name, const std::string &folder)
{
    const int at = m_folder.fd();
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        if (const int error = clearName(m_calls, at, name))
            return error;
        const int fd = openLockFile(m_calls, at, name, O_RDWR | O_CREAT);
        if (fd < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO))
            continue; // something else took the name meanwhile: set aside next time round
        if (fd < 0)
            return errno;
        FileHandle lock(m_calls, fd);
        int error = 0;
        while (m_calls.flock(fd, LOCK_EX) != 0 && !error)
            error = errno == EINTR ? 0 : errno;
        if (error)
            return error;
        if (!stillNamed(m_calls, fd, at, name))
            continue;
        const std::string text = folder + "\n";
        if (m_calls.ftruncate(fd, 0) == 0)
            (void)WriteAll(m_calls, fd, text.data(), text.size());
        m_held.push_back({std::move(lock), name});
        return 0;
    }
    return EAGAIN;
}

void FolderLocks::release()
{
    for (const auto &[file, name] : m_held) {
        if (stillNamed(m_calls, file.fd(), m_folder.fd(), name))
            m_calls.unlink(m_folder.fd(), name.c_str());
    }
    m_held.clear();
    m_folder.reset();
}

void RemoveStaleFolderLocks(const PosixCalls &calls, const std::string &stateFolder)
{
    forEachStaleLock(calls, stateFolder, [&calls](int folder, const std::string &name, int) {
        calls.unlink(folder, name.c_str());
    });
}

std::vector<std::string> StaleLockedFolders(const PosixCalls &calls, const std::string &stateFolder)
{
    std::vector<std::string> folders;
    forEachStaleLock(calls, stateFolder, [&](int, const std::string &name, int fd) {
        if (auto folder = lockedFolder(calls, fd, name); !folder.empty())
            folders.push_back(std::move(folder));
    });
    return folders;
}
