// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PosixFileSystem.h"

#include "engine/CaseFold.h"
#include "engine/TempName.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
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

std::string_view baseNameOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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

using Listing = std::unique_ptr<DIR, int (*)(DIR *)>;

Listing openListing(const std::string &folderPath)
{
    return Listing(::opendir(folderPath.c_str()), ::closedir);
}

bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// How many of the two names the folder lists, each counted once.
int countListed(const std::string &folderPath, std::string_view first, std::string_view second)
{
    const auto dir = openListing(folderPath);
    int count = 0;
    while (dir && count < 2) {
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (first == entry->d_name || second == entry->d_name)
            ++count;
    }
    return count;
}

// Whether the folder of path lists the name that path ends in.
bool folderLists(std::string_view path)
{
    const auto name = baseNameOf(path);
    return countListed(std::string(folderOf(path)), name, name) > 0;
}

// Whether to names another link of from's file: one inode under two names, each listed by
// its folder. On a volume that ignores case, to may be from's own name in another spelling,
// which its folder does not list.
bool isOtherLink(const std::string &from, const std::string &to)
{
    struct stat source, target;
    if (::lstat(from.c_str(), &source) != 0 || ::lstat(to.c_str(), &target) != 0)
        return false;
    if (source.st_dev != target.st_dev || source.st_ino != target.st_ino)
        return false;
    return folderLists(from) && folderLists(to);
}

// Whether the folder ignores the case of names, told by a name that exists there: it does
// when the name can be reached with its case swapped and the folder lists no two such
// names. Inode numbers cannot decide it: FUSE volumes give each spelling an inode of its own.
std::optional<bool> ignoresCaseOf(const std::string &folderPath, std::string_view name)
{
    const auto swapped = SwapCase(name);
    if (swapped == name)
        return std::nullopt;
    const std::string prefix = folderPath + "/";
    struct stat st;
    if (::lstat((prefix + std::string(name)).c_str(), &st) != 0)
        return std::nullopt;
    if (::lstat((prefix + swapped).c_str(), &st) != 0)
        return errno == ENOENT ? std::optional(false) : std::nullopt;
    return countListed(folderPath, name, swapped) < 2;
}

// Asks the names the folder lists, for a folder whose own sources do not tell.
std::optional<bool> ignoresCaseByListing(const std::string &folderPath)
{
    const auto dir = openListing(folderPath);
    while (dir) {
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (isDotOrDotDot(entry->d_name))
            continue;
        if (const auto answer = ignoresCaseOf(folderPath, entry->d_name))
            return answer;
    }
    return std::nullopt;
}

// Asks a hidden file of its own, for a folder that lists no name with letters.
std::optional<bool> ignoresCaseByProbe(const std::string &folderPath)
{
    std::string probe;
    const int error = WithFreshTempPath(folderPath + "/", probe, [](const std::string &path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0 ? 0 : errno;
    });
    if (error)
        return std::nullopt;
    const auto answer =
        ignoresCaseOf(folderPath, std::string_view(probe).substr(folderPath.size() + 1));
    ::unlink(probe.c_str());
    return answer;
}

// The entry that the folder lists for name: name itself, or the one name that folds alike.
std::string listedSpelling(const std::string &folderPath, const std::string &name)
{
    const auto dir = openListing(folderPath);
    const auto folded = FoldCase(name);
    std::string alike;
    while (dir) {
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (name == entry->d_name)
            return name;
        if (alike.empty() && FoldCase(entry->d_name) == folded)
            alike = entry->d_name;
    }
    return alike.empty() ? name : alike;
}

// The path without links, `.` or `..`, each part spelled as its parent folder lists it.
std::optional<std::string> canonicalSpelling(const std::string &path)
{
    const std::unique_ptr<char, void (*)(void *)> real(::realpath(path.c_str(), nullptr),
                                                       std::free);
    if (!real)
        return std::nullopt;
    const std::string_view rest(real.get());
    std::string spelled;
    for (std::size_t at = 1; at < rest.size();) {
        auto end = rest.find('/', at);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string part(rest.substr(at, end - at));
        spelled += "/" + listedSpelling(spelled.empty() ? "/" : spelled, part);
        at = end + 1;
    }
    return spelled.empty() ? "/" : spelled;
}

std::string objectOf(const struct stat &st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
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

// A taken name is replaced only once it is known not to bear another link of the source's
// file: rename(2) would do nothing then, and the source's name has to go on its own.
int PosixFileSystem::move(const std::string &from, const std::string &to, Replace replace)
{
    int error = rename(from, to, Replace::Never);
    if (error == EEXIST && replace == Replace::Allowed) {
        error = isOtherLink(from, to) ? errorOf(m_calls.unlink(from.c_str()))
                                      : rename(from, to, Replace::Allowed);
    }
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

std::string PosixFileSystem::nameKey(const std::string &path, PathRole)
{
    const auto name = baseNameOf(path);
    const Folder &f = folder(folderOf(path), name);
    std::string key = f.key;
    key += '/';
    if (f.ignoresCase)
        key += FoldCase(name);
    else
        key += name;
    return key;
}

const PosixFileSystem::Folder &PosixFileSystem::folder(std::string_view path, std::string_view name)
{
    if (const auto it = m_bySpelling.find(path); it != m_bySpelling.end())
        return *it->second;
    std::string folderPath(path);
    Folder *f = identify(folderPath, name);
    m_bySpelling.emplace(std::move(folderPath), f);
    return *f;
}

// A folder is what its device and inode say. How it compares names is learnt once, from
// the first name asked for there, else from what it lists, else from a probe file. On a
// volume that ignores case, aliases of one folder may report inode numbers of their own,
// so there the folder is what its canonical spelling reaches.
PosixFileSystem::Folder *PosixFileSystem::identify(const std::string &path, std::string_view name)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return add("?" + path, false);
    const auto object = objectOf(st);
    if (const auto it = m_byObject.find(object); it != m_byObject.end())
        return it->second;
    auto ignoresCase = ignoresCaseOf(path, name);
    if (!ignoresCase)
        ignoresCase = ignoresCaseByListing(path);
    if (!ignoresCase)
        ignoresCase = ignoresCaseByProbe(path);
    Folder *f = nullptr;
    if (ignoresCase.value_or(false)) {
        const auto spelled = canonicalSpelling(path);
        struct stat canonical;
        if (spelled && ::stat(spelled->c_str(), &canonical) == 0) {
            const auto canonicalObject = objectOf(canonical);
            const auto it = m_byObject.find(canonicalObject);
            f = it != m_byObject.end() ? it->second : add("@" + canonicalObject, true);
            m_byObject.emplace(canonicalObject, f);
        }
    }
    if (!f)
        f = add("@" + object, ignoresCase.value_or(false));
    m_byObject.emplace(object, f);
    return f;
}

PosixFileSystem::Folder *PosixFileSystem::add(std::string key, bool ignoresCase)
{
    return &m_folders.emplace_back(Folder{std::move(key), ignoresCase});
}
