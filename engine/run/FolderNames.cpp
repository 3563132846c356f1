// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/FolderNames.h"

#include "core/Path.h"
#include "engine/plan/CaseFold.h"
#include "engine/plan/TempName.h"
#include "engine/system/FolderHandle.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

namespace {

// A folder's listing, closed through the calls that opened it.
class Listing
{
public:
    Listing(const PosixCalls &calls, const std::string &folderPath)
        : m_calls(calls), m_dir(calls, calls.opendir(folderPath.c_str()))
    {}

    // The next entry; null at the end or where the folder could not be opened.
    const dirent *next() { return m_dir ? m_calls.readdir(m_dir.get()) : nullptr; }

private:
    const PosixCalls &m_calls;
    DirHandle m_dir;
};

bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// How many of the two names the folder lists, each counted once.
int countListed(const PosixCalls &calls, const std::string &folderPath, std::string_view first,
                std::string_view second)
{
    Listing dir(calls, folderPath);
    int count = 0;
    while (count < 2) {
        const dirent *entry = dir.next();
        if (!entry)
            break;
        if (first == entry->d_name || second == entry->d_name)
            ++count;
    }
    return count;
}

// Whether the folder of path lists the name that path ends in.
bool folderLists(const PosixCalls &calls, std::string_view path)
{
    const auto name = baseName(path);
    return countListed(calls, std::string(folderOf(path)), name, name) > 0;
}

// Whether the folder ignores the case of names, told by a name that exists there: it does
// when the name can be reached with its case swapped and the folder lists no two such
// names. Inode numbers cannot decide it: FUSE volumes give each spelling an inode of its own.
std::optional<bool> ignoresCaseOf(const PosixCalls &calls, const std::string &folderPath,
                                  std::string_view name)
{
    const auto swapped = SwapCase(name);
    if (swapped == name)
        return std::nullopt;
    const std::string prefix = folderPath + "/";
    struct stat st;
    if (calls.lstat((prefix + std::string(name)).c_str(), &st) != 0)
        return std::nullopt;
    if (calls.lstat((prefix + swapped).c_str(), &st) != 0)
        return errno == ENOENT ? std::optional(false) : std::nullopt;
    return countListed(calls, folderPath, name, swapped) < 2;
}

// The kinds of volume that tell case apart unless a folder is marked to fold it.
bool foldsOnlyWhenMarked(long type)
{
    constexpr long ext4 = 0xEF53, tmpfs = 0x01021994, btrfs = 0x9123683E, xfs = 0x58465342;
    return type == ext4 || type == tmpfs || type == btrfs || type == xfs;
}

// Asks the volume, where its kind tells: no file is made for it.
std::optional<bool> ignoresCaseByVolume(const PosixCalls &calls, const std::string &folderPath)
{
    struct statfs fs;
    if (calls.statfs(folderPath.c_str(), &fs) != 0 || !foldsOnlyWhenMarked(long(fs.f_type)))
        return std::nullopt;
    const FileHandle folder(
        calls, calls.open(AT_FDCWD, folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!folder)
        return std::nullopt;
    int flags = 0;
    return calls.ioctl(folder.fd(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
}

// Asks the names the folder lists, for a folder whose own sources do not tell; stale probes
// found on the way go.
std::optional<bool> ignoresCaseByListing(const PosixCalls &calls, const std::string &folderPath)
{
    Listing dir(calls, folderPath);
    while (const dirent *entry = dir.next()) {
        if (isDotOrDotDot(entry->d_name))
            continue;
        if (IsStaleProbe(calls, entry->d_name)) {
            calls.unlink(AT_FDCWD, (folderPath + "/" + entry->d_name).c_str());
            continue;
        }
        if (const auto answer = ignoresCaseOf(calls, folderPath, entry->d_name))
            return answer;
    }
    return std::nullopt;
}

// Asks a hidden file of its own, for a folder that lists no name with letters.
std::optional<bool> ignoresCaseByProbe(const PosixCalls &calls, const std::string &folderPath)
{
    std::string probe;
    const int error = WithFreshTempPath(folderPath + "/", probe, [&calls](const std::string &path) {
        FileHandle made(calls, calls.open(AT_FDCWD, path.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        return made ? made.close() : errno;
    });
    if (error)
        return std::nullopt;
    const auto answer =
        ignoresCaseOf(calls, folderPath, std::string_view(probe).substr(folderPath.size() + 1));
    calls.unlink(AT_FDCWD, probe.c_str());
    return answer;
}

// The entry that the folder lists for name: name itself, or the one name that folds alike.
std::string listedSpelling(const PosixCalls &calls, const std::string &folderPath,
                           const std::string &name)
{
    Listing dir(calls, folderPath);
    const auto folded = FoldCase(name);
    std::string alike;
    while (const dirent *entry = dir.next()) {
        if (name == entry->d_name)
            return name;
        if (alike.empty() && FoldCase(entry->d_name) == folded)
            alike = entry->d_name;
    }
    return alike.empty() ? name : alike;
}

} // namespace

// Whether to names another link of from's file: one inode under two names, each listed by
// its folder. On a volume that ignores case, to may be from's own name in another spelling,
// which its folder does not list.
bool IsOtherLink(const PosixCalls &calls, const std::string &from, const std::string &to)
{
    struct stat source, target;
    if (calls.lstat(from.c_str(), &source) != 0 || calls.lstat(to.c_str(), &target) != 0)
        return false;
    if (source.st_dev != target.st_dev || source.st_ino != target.st_ino)
        return false;
    return folderLists(calls, from) && folderLists(calls, to);
}

std::optional<bool> IgnoresCase(const PosixCalls &calls, const std::string &folderPath,
                                std::string_view name)
{
    if (const auto answer = ignoresCaseOf(calls, folderPath, name))
        return answer;
    if (const auto answer = ignoresCaseByVolume(calls, folderPath))
        return answer;
    if (const auto answer = ignoresCaseByListing(calls, folderPath))
        return answer;
    return ignoresCaseByProbe(calls, folderPath);
}

// The path without links, `.` or `..`, each part spelled as its parent folder lists it.
std::optional<std::string> CanonicalSpelling(const PosixCalls &calls, const std::string &path)
{
    const std::unique_ptr<char, void (*)(void *)> real(calls.realpath(path.c_str(), nullptr),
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
        const std::string listed = listedSpelling(calls, spelled.empty() ? "/" : spelled, part);
        spelled += '/';
        spelled += listed;
        at = end + 1;
    }
    return spelled.empty() ? "/" : spelled;
}

bool IsStaleProbe(const PosixCalls &calls, std::string_view name)
{
    if (!name.starts_with(TempNamePrefix))
        return false;
    name.remove_prefix(TempNamePrefix.size());
    long pid = 0;
    int dashes = 0;
    for (const char c : name) {
        if (c == '-')
            ++dashes;
        else if (c < '0' || c > '9')
            return false;
        else if (dashes == 0)
            pid = pid * 10 + (c - '0');
        if (pid > 1 << 22)
            return false;
    }
    return dashes == 2 && pid > 0 && pid != ::getpid() && calls.kill(pid_t(pid), 0) != 0 &&
           errno == ESRCH;
}
