// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/FolderHandle.h"

#include "core/Path.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

// Without the check, self-assignment would close this handle's descriptor through reset() and then
// take the -1 that reset() leaves behind.
FileHandle &FileHandle::operator=(FileHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        // The close function moves along with the descriptor, so the handle keeps closing through
        // the calls it was built with.
        m_close = other.m_close;
        m_fd = other.release();
    }
    return *this;
}

int FileHandle::release()
{
    // This leaves the handle empty, so neither reset() nor the destructor closes the returned
    // descriptor, which the caller now owns.
    return std::exchange(m_fd, -1);
}

void FileHandle::reset()
{
    // A default-built handle has no close function and never closes anything; -1 marks an empty
    // handle.
    if (m_fd >= 0 && m_close)
        m_close(m_fd);
    m_fd = -1;
}

int FileHandle::close()
{
    if (m_fd < 0 || !m_close)
        return 0;
    // The descriptor is released before closing, so the handle is empty even when close fails and
    // can never be closed twice. errno is read right after the failing call.
    return m_close(release()) == 0 ? 0 : errno;
}

DirHandle::~DirHandle()
{
    if (m_dir && m_closedir)
        m_closedir(m_dir);
}

int MakeFolders(const PosixCalls &calls, const std::string &folder)
{
    // Each prefix ending before a slash is made, then the whole path: for "/a/b" it tries "/a" and
    // then "/a/b". The search starts at 1 so that a leading slash never yields an empty first
    // prefix.
    for (auto slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const auto part = folder.substr(0, slash);
        // EEXIST is accepted whatever kind of entry already holds the name. Because the path is
        // relative to AT_FDCWD, links among the prefixes are followed.
        if (calls.mkdir(AT_FDCWD, part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

bool IsOwnRegularFile(const struct stat &st, uid_t uid)
{
    return S_ISREG(st.st_mode) && st.st_uid == uid;
}

int OpenOwnFolder(const PosixCalls &calls, int parent, const char *name, uid_t uid,
                  FileHandle &folder)
{
    // O_NOFOLLOW makes a link at name fail with ELOOP, and O_DIRECTORY refuses other kinds of
    // file. fstat below still checks kind and owner on the opened descriptor itself.
    const int fd = calls.open(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // Owning the descriptor here closes it on every early return below. It reaches folder only
    // when all checks pass.
    FileHandle opened(calls, fd);
    struct stat st;
    if (calls.fstat(fd, &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != uid)
        return EPERM;
    folder = std::move(opened);
    return 0;
}

int MakeOwnFolder(const PosixCalls &calls, int parent, const char *name, uid_t uid,
                  FileHandle &folder)
{
    // EEXIST is let through so that an existing folder is used when OpenOwnFolder accepts it.
    if (calls.mkdir(parent, name, 0700) != 0 && errno != EEXIST)
        return errno;
    int error = OpenOwnFolder(calls, parent, name, uid, folder);
    // Success, and any error other than a link, a non-folder or a foreign owner, ends the call
    // here. Only those three cases lead to setting the entry aside.
    if (error != ELOOP && error != ENOTDIR && error != EPERM)
        return error;
    if (const int asideError = SetAside(calls, parent, name))
        return asideError;
    // EEXIST is not tolerated this time: an entry that appears at the name after SetAside makes
    // the call fail instead of being opened.
    if (calls.mkdir(parent, name, 0700) != 0)
        return errno;
    return OpenOwnFolder(calls, parent, name, uid, folder);
}

int OpenStateFolder(const PosixCalls &calls, const std::string &path, bool make, FileHandle &folder)
{
    if (path.empty() || path.front() != '/')
        return ENOENT;
    const std::string above(folderOf(path));
    const std::string name(baseName(path));
    if (!isSingleName(name))
        return EINVAL;
    if (make) {
        if (const int error = MakeFolders(calls, above))
            return error;
    }
    const int fd = calls.open(AT_FDCWD, above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // parent closes the descriptor of the folder above when this returns; folder holds its own,
    // separate descriptor.
    const FileHandle parent(calls, fd);
    const uid_t uid = ::geteuid();
    return make ? MakeOwnFolder(calls, fd, name.c_str(), uid, folder)
                : OpenOwnFolder(calls, fd, name.c_str(), uid, folder);
}

int OpenStateSubfolder(const PosixCalls &calls, const std::string &statePath, const char *name,
                       bool make, FileHandle &folder)
{
    FileHandle state;
    // The state handle closes when this returns, while the subfolder's descriptor outlives it.
    if (const int error = OpenStateFolder(calls, statePath, make, state))
        return error;
    return make ? MakeOwnFolder(calls, state.fd(), name, ::geteuid(), folder)
                : OpenOwnFolder(calls, state.fd(), name, ::geteuid(), folder);
}

int SetAside(const PosixCalls &calls, int folder, const std::string &name)
{
    // The names tried are name.refused, then name.refused.2 through name.refused.100, 100 in all.
    // When all are taken, the last EEXIST is returned.
    std::string aside = name + ".refused";
    for (int n = 2;; ++n) {
        // RENAME_NOREPLACE fails with EEXIST instead of overwriting an earlier set-aside entry.
        // The fsync of folder makes the rename durable before success is reported.
        if (calls.rename(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0)
            return calls.fsync(folder) == 0 ? 0 : errno;
        if (errno != EEXIST || n > 100)
            return errno;
        aside = name + ".refused." + std::to_string(n);
    }
}

bool ForEachEntry(const PosixCalls &calls, int folder,
                  const std::function<void(std::string_view name)> &each)
{
    // Opening "." gives a separate descriptor, because closedir closes the one fdopendir took
    // over. The caller's folder descriptor stays open.
    const int fd = calls.open(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    DIR *dir = calls.fdopendir(fd);
    if (!dir) {
        // fdopendir failed and took nothing over, so the descriptor is closed here.
        calls.close(fd);
        return false;
    }
    // A null from readdir ends the loop; once the folder is open, the function returns true.
    while (const dirent *entry = calls.readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            each(name);
    }
    calls.closedir(dir);
    return true;
}
