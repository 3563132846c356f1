// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PosixFileSystem.h"

#include "engine/CaseFold.h"
#include "engine/TempName.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closing reports late write errors of some file systems, so it is checked.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int errorOf(int result)
{
    return result == 0 ? 0 : errno;
}

std::string_view folderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a regular file for reading; anything else (a folder, a FIFO, a device) is never
// opened, so that a copy can neither block nor set off a device.
int openRegular(const std::string &path, FileDescriptor &fd, struct stat &st)
{
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    fd.reset(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0)
        return errno;
    if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return EINVAL;
    st = opened;
    return 0;
}

bool folderLists(std::string_view folderPath, std::string_view name)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(std::string(folderPath).c_str()),
                                                   ::closedir);
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (name == entry->d_name)
            return true;
    }
    return false;
}

int syncFolder(std::string_view folderPath)
{
    FileDescriptor dir(::open(std::string(folderPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno;
    return errorOf(::fsync(dir.get()));
}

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

constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

} // namespace

PosixCalls PosixCalls::system()
{
    return {systemRename, systemOpen, systemCopyFileRange, ::read, ::write, ::fsync, ::unlink};
}

PosixFileSystem::PosixFileSystem(const PosixCalls &calls) : m_calls(calls) {}

bool PosixFileSystem::exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int PosixFileSystem::remove(const std::string &path)
{
    const int error = errorOf(m_calls.unlink(path.c_str()));
    return error == ENOENT ? 0 : error;
}

int PosixFileSystem::move(const std::string &from, const std::string &to, Replace replace)
{
    const int error = rename(from, to, replace);
    return error == EXDEV ? moveAcross(from, to, replace) : error;
}

int PosixFileSystem::rename(const std::string &from, const std::string &to, Replace replace)
{
    if (replace == Replace::Allowed)
        return errorOf(m_calls.rename(from.c_str(), to.c_str(), 0));
    if (m_calls.rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system lacks the flag (some FUSE ones do): look first, then rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return errorOf(m_calls.rename(from.c_str(), to.c_str(), 0));
}

// The source goes only once its copy is on disk under the target name, so a cut at any
// moment leaves the content under its old name, its new name, or both.
int PosixFileSystem::moveAcross(const std::string &from, const std::string &to, Replace replace)
{
    FileDescriptor in;
    struct stat source;
    if (const int error = openRegular(from, in, source))
        return error;
    struct stat existing;
    const bool targetExisted = ::lstat(to.c_str(), &existing) == 0;
    if (const int error = writeBeside(in.get(), source, to, replace))
        return error;
    int error = syncFolder(folderOf(to));
    if (!error)
        error = errorOf(m_calls.unlink(from.c_str()));
    if (error && !targetExisted)
        m_calls.unlink(to.c_str());
    return error;
}

int PosixFileSystem::copy(const std::string &from, const std::string &to, Replace replace)
{
    FileDescriptor in;
    struct stat source;
    if (const int error = openRegular(from, in, source))
        return error;
    // Nothing bears the name: create it, and remove it again should the copy fail.
    FileDescriptor out(m_calls.open(to.c_str(), createFlags, 0600));
    if (out.get() >= 0) {
        int error = fill(in.get(), source, out.get());
        if (const int closeError = out.close(); !error)
            error = closeError;
        if (error)
            m_calls.unlink(to.c_str());
        return error;
    }
    if (errno != EEXIST)
        return errno;
    if (replace == Replace::Never)
        return EEXIST;
    // The old file stays whole until the finished copy replaces it in one rename.
    return writeBeside(in.get(), source, to, Replace::Allowed);
}

// Writes a hidden temporary in the target's folder, flushes it, and renames it to the
// target: whatever bears the target name is replaced only by a complete file.
int PosixFileSystem::writeBeside(int in, const struct stat &source, const std::string &to,
                                 Replace replace)
{
    std::string temp;
    FileDescriptor out;
    const int createError = WithFreshTempPath(to, temp, [&](const std::string &path) {
        out.reset(m_calls.open(path.c_str(), createFlags, 0600));
        return out.get() >= 0 ? 0 : errno;
    });
    if (createError)
        return createError;
    int error = fill(in, source, out.get());
    if (!error)
        error = errorOf(m_calls.fsync(out.get()));
    if (const int closeError = out.close(); !error)
        error = closeError;
    if (!error)
        error = rename(temp, to, replace);
    if (error)
        m_calls.unlink(temp.c_str());
    return error;
}

// The copy keeps the permission bits and the times where the file system can hold them
// (FAT-like volumes cannot; that costs no content).
int PosixFileSystem::fill(int in, const struct stat &source, int out)
{
    if (const int error = copyData(in, out))
        return error;
    ::fchmod(out, source.st_mode & 07777);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
    return 0;
}

int PosixFileSystem::copyData(int in, int out)
{
    constexpr size_t chunk = size_t(1) << 30;
    for (;;) {
        const ssize_t copied = m_calls.copyFileRange(in, out, chunk);
        if (copied > 0)
            continue;
        if (copied == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        return errno;
    }
    // Volumes that cannot copy in the kernel: read and write.
    std::vector<char> buffer(size_t(1) << 17);
    for (;;) {
        const ssize_t got = m_calls.read(in, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = m_calls.write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                return errno;
            if (put > 0)
                done += put;
        }
    }
}

std::string PosixFileSystem::nameKey(const std::string &path, PathRole role)
{
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    const auto folderPath = folderOf(path);
    Folder &f = folder(folderPath);
    if (role == PathRole::Source && f.nameCase == NameCase::Unknown && f.exists)
        learnNameCase(f, folderPath, name);
    std::string key = f.key;
    key += '/';
    if (f.nameCase == NameCase::Insensitive)
        key += FoldCase(name);
    else
        key += name;
    return key;
}

// Folders are told apart by device and inode, so two spellings of one folder meet.
PosixFileSystem::Folder &PosixFileSystem::folder(std::string_view path)
{
    if (const auto it = m_folders.find(path); it != m_folders.end())
        return it->second;
    const std::string folderPath(path);
    struct stat st;
    Folder f;
    f.exists = ::stat(folderPath.c_str(), &st) == 0;
    if (f.exists)
        f.key = "@" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    else
        f.key = "?" + folderPath;
    return m_folders.emplace(folderPath, std::move(f)).first->second;
}

// A folder compares names without regard to case when an existing file there can be
// reached under its name with the case swapped, and the folder lists no such second name.
// Inode numbers cannot decide it: FUSE volumes give each spelling an inode of its own.
void PosixFileSystem::learnNameCase(Folder &f, std::string_view folderPath, std::string_view name)
{
    const auto swapped = SwapCase(name);
    if (swapped == name)
        return;
    const std::string prefix = std::string(folderPath) + "/";
    struct stat st;
    if (::stat((prefix + swapped).c_str(), &st) != 0) {
        if (errno == ENOENT && ::stat((prefix + std::string(name)).c_str(), &st) == 0)
            f.nameCase = NameCase::Sensitive;
        return;
    }
    f.nameCase = folderLists(folderPath, swapped) ? NameCase::Sensitive : NameCase::Insensitive;
}
