// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trash/Trash.h"

#include "core/Path.h"
#include "engine/trash/TrashInfo.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned statxMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE | STATX_MNT_ID;
constexpr unsigned maxAttempts = TrashNumberedAttempts + 16;

// An owning copy of the folder, for the maps and sets keyed by it.
std::string parentOf(std::string_view path)
{
    return std::string(folderOf(path));
}

bool isEntryName(std::string_view name)
{
    return !name.empty() && name != "." && name != "..";
}

// One volume is one device seen through one mount: a rename between two mounts of the same
// device (a bind mount) fails like one between devices.
bool sameVolume(const struct statx &a, const struct statx &b)
{
    if (a.stx_dev_major != b.stx_dev_major || a.stx_dev_minor != b.stx_dev_minor)
        return false;
    if ((a.stx_mask & STATX_MNT_ID) && (b.stx_mask & STATX_MNT_ID))
        return a.stx_mnt_id == b.stx_mnt_id;
    return true;
}

std::string userHome()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_dir;
    return {};
}

} // namespace

Trash::Trash(const PosixCalls &calls)
    : m_calls(calls), m_homeTrash(HomeTrashPath(std::getenv("XDG_DATA_HOME"), userHome().c_str())),
      m_uid(::geteuid()), m_noise(std::random_device{}())
{}

int Trash::propose(const std::string &originalPath, const std::string &currentPath,
                   TrashEntry &entry)
{
    const Place *place = nullptr;
    if (const int error = placeFor(currentPath, place))
        return error;
    const std::string name(baseName(originalPath));
    if (!isEntryName(name))
        return EINVAL;
    for (unsigned attempt = 0; attempt < maxAttempts; ++attempt) {
        const TrashEntry candidate = entryNamed(*place, TrashEntryName(name, attempt, m_noise()));
        struct statx st;
        int error = lookUp(candidate.infoPath, st, false);
        if (error == ENOENT)
            error = lookUp(candidate.filePath, st, false);
        if (error == ENOENT) {
            entry = candidate;
            return 0;
        }
        if (error)
            return error;
    }
    return EEXIST;
}

int Trash::reserve(const TrashEntry &entry, const std::string &originalPath)
{
    const Place *place = nullptr;
    if (const int error = placeOf(entry, originalPath, place))
        return error;
    std::string text;
    if (const int error = infoTextFor(originalPath, *place, text))
        return error;
    return createEntry(entry, text);
}

int Trash::reserve(const std::string &originalPath, const std::string &currentPath,
                   TrashEntry &entry)
{
    const Place *place = nullptr;
    if (const int error = placeFor(currentPath, place))
        return error;
    const std::string name(baseName(originalPath));
    if (!isEntryName(name))
        return EINVAL;
    std::string text;
    if (const int error = infoTextFor(originalPath, *place, text))
        return error;
    for (unsigned attempt = 0; attempt < maxAttempts; ++attempt) {
        const TrashEntry candidate = entryNamed(*place, TrashEntryName(name, attempt, m_noise()));
        const int error = createEntry(candidate, text);
        if (error == EEXIST)
            continue;
        if (!error)
            entry = candidate;
        return error;
    }
    return EEXIST;
}

int Trash::commit(const TrashEntry &entry, const std::string &currentPath)
{
    struct statx st;
    if (const int error = lookUp(currentPath, st, false))
        return error;
    if (S_ISDIR(st.stx_mode))
        return EISDIR;
    const char *from = currentPath.c_str();
    const char *to = entry.filePath.c_str();
    if (m_calls.rename(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // The file system lacks the flag (some FUSE ones do): look first, then rename.
        const int look = lookUp(entry.filePath, st, false);
        if (look != ENOENT)
            return look == 0 ? EEXIST : look;
        if (m_calls.rename(AT_FDCWD, from, AT_FDCWD, to, 0) != 0)
            return errno;
    }
    m_unflushed.insert(parentOf(parentOf(entry.filePath)));
    return 0;
}

int Trash::release(const TrashEntry &entry)
{
    struct statx st;
    const int look = lookUp(entry.filePath, st, false);
    if (look != ENOENT)
        return look == 0 ? EEXIST : look;
    if (m_calls.unlink(AT_FDCWD, entry.infoPath.c_str()) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

int Trash::repair(const TrashEntry &entry, const std::string &originalPath)
{
    struct statx st;
    if (const int error = lookUp(entry.filePath, st, false))
        return error;
    const int look = lookUp(entry.infoPath, st, false);
    if (look == 0 && st.stx_size > 0)
        return 0;
    if (look != 0 && look != ENOENT)
        return look;
    const Place *place = nullptr;
    if (const int error = placeOf(entry, originalPath, place))
        return error;
    std::string text;
    if (const int error = infoTextFor(originalPath, *place, text))
        return error;
    if (look == 0 && m_calls.unlink(AT_FDCWD, entry.infoPath.c_str()) != 0 && errno != ENOENT)
        return errno;
    if (const int error = writeInfo(entry.infoPath, text))
        return error;
    m_unflushed.insert(parentOf(parentOf(entry.infoPath)));
    return 0;
}

int Trash::moveToTrash(const std::string &path, TrashEntry *entry)
{
    TrashEntry reserved;
    if (const int error = reserve(path, path, reserved))
        return error;
    if (const int error = commit(reserved, path)) {
        (void)release(reserved);
        return error;
    }
    if (entry)
        *entry = reserved;
    return 0;
}

int Trash::flush()
{
    int firstError = 0;
    for (auto it = m_unflushed.begin(); it != m_unflushed.end();) {
        const int fd = m_calls.open(AT_FDCWD, it->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (m_calls.syncfs(fd) != 0)
                error = errno;
            m_calls.close(fd);
        }
        if (error) {
            firstError = firstError ? firstError : error;
            ++it;
        } else {
            it = m_unflushed.erase(it);
        }
    }
    return firstError;
}

// The trash for files in path's folder, found (and made) once per folder.
int Trash::placeFor(const std::string &path, const Place *&place)
{
    const std::string folder = parentOf(path);
    if (const auto it = m_places.find(folder); it != m_places.end()) {
        place = &it->second;
        return 0;
    }
    std::string realFolder;
    if (const int error = realFolderOf(path, realFolder))
        return error;
    Place found;
    if (const int error = locate(realFolder, found))
        return error;
    m_trashes.emplace(found.folder, found);
    place = &m_places.emplace(folder, std::move(found)).first->second;
    return 0;
}

// The trash an entry was made in: known to this object, or else the trash that files of
// originalPath's folder go to now. ESTALE when the entry lies in another one.
int Trash::placeOf(const TrashEntry &entry, const std::string &originalPath, const Place *&place)
{
    if (const auto it = m_trashes.find(parentOf(parentOf(entry.infoPath))); it != m_trashes.end()) {
        place = &it->second;
        return 0;
    }
    if (const int error = placeFor(originalPath, place))
        return error;
    return entry == entryNamed(*place, std::string(baseName(entry.filePath))) ? 0 : ESTALE;
}

int Trash::locate(const std::string &realFolder, Place &place)
{
    struct statx folder;
    if (const int error = lookUp(realFolder, folder, true))
        return error;
    if (!m_homeTrash.empty()) {
        // The home trash may not exist yet: its nearest existing folder tells its volume.
        std::string home = m_homeTrash;
        struct statx st;
        int error = lookUp(home, st, true);
        while (error == ENOENT && home != "/") {
            home = parentOf(home);
            error = lookUp(home, st, true);
        }
        if (!error && sameVolume(st, folder)) {
            if (const int makeError = makeHomeTrash())
                return makeError;
            place = {m_homeTrash, {}};
            return 0;
        }
    }
    std::string topdir = realFolder;
    while (topdir != "/") {
        const std::string parent = parentOf(topdir);
        struct statx st;
        if (const int error = lookUp(parent, st, true))
            return error;
        if (!sameVolume(st, folder))
            break;
        topdir = parent;
    }
    return makeTopdirTrash(topdir, place);
}

// The home trash and the folders above it are the user's own: links among them are the
// user's choice (a trash kept on another disk) and are followed.
int Trash::makeHomeTrash()
{
    for (auto slash = m_homeTrash.find('/', 1); slash != std::string::npos;
         slash = m_homeTrash.find('/', slash + 1)) {
        if (const int error = makeFolder(m_homeTrash.substr(0, slash), false))
            return error;
    }
    return makeTrashAt(m_homeTrash, false);
}

// A shared $topdir/.Trash is used only when it is a real folder with the sticky bit, so that
// nobody else can take away or replace our $uid folder in it; anything less falls back to
// $topdir/.Trash-$uid.
int Trash::makeTopdirTrash(const std::string &topdir, Place &place)
{
    const std::string shared = joinPath(topdir, ".Trash");
    struct statx st;
    if (lookUp(shared, st, false) == 0 && S_ISDIR(st.stx_mode) && (st.stx_mode & S_ISVTX)) {
        const std::string mine = joinPath(shared, std::to_string(m_uid));
        if (makeTrashAt(mine, true) == 0) {
            place = {mine, topdir};
            return 0;
        }
    }
    const std::string own = joinPath(topdir, ".Trash-" + std::to_string(m_uid));
    if (const int error = makeTrashAt(own, true))
        return error;
    place = {own, topdir};
    return 0;
}

int Trash::makeTrashAt(const std::string &folder, bool mustBeOurs)
{
    for (const auto &path : {folder, folder + "/info", folder + "/files"}) {
        if (const int error = makeFolder(path, mustBeOurs))
            return error;
    }
    return 0;
}

// A folder that must be ours is checked without following links: a link planted by someone
// else could lead our files anywhere.
int Trash::makeFolder(const std::string &path, bool mustBeOurs)
{
    if (m_calls.mkdir(AT_FDCWD, path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct statx st;
    if (const int error = lookUp(path, st, !mustBeOurs))
        return error;
    if (S_ISLNK(st.stx_mode))
        return ELOOP;
    if (!S_ISDIR(st.stx_mode))
        return ENOTDIR;
    if (mustBeOurs && st.stx_uid != m_uid)
        return EPERM;
    return 0;
}

int Trash::realFolderOf(const std::string &path, std::string &realFolder)
{
    const std::string folder = parentOf(path);
    if (const auto it = m_realFolders.find(folder); it != m_realFolders.end()) {
        realFolder = it->second;
        return 0;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        m_calls.realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved)
        return errno;
    realFolder = resolved.get();
    m_realFolders.emplace(folder, realFolder);
    return 0;
}

int Trash::infoTextFor(const std::string &originalPath, const Place &place, std::string &text)
{
    std::string realFolder;
    if (const int error = realFolderOf(originalPath, realFolder))
        return error;
    const time_t now = m_calls.now();
    std::tm local{};
    ::localtime_r(&now, &local);
    const auto location =
        TrashOriginalLocation(joinPath(realFolder, baseName(originalPath)), place.topdir);
    text = TrashInfoText(location, local);
    return 0;
}

int Trash::writeInfo(const std::string &infoPath, const std::string &text)
{
    const int fd = m_calls.open(AT_FDCWD, infoPath.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = WriteAll(m_calls, fd, text.data(), text.size());
    if (m_calls.close(fd) != 0 && !error)
        error = errno;
    if (error)
        m_calls.unlink(AT_FDCWD, infoPath.c_str());
    return error;
}

// The info file is created first and exclusively, which makes the name ours; a file already
// in files/ under that name (left without its info file) keeps the name taken.
int Trash::createEntry(const TrashEntry &entry, const std::string &text)
{
    if (const int error = writeInfo(entry.infoPath, text))
        return error;
    struct statx st;
    const int look = lookUp(entry.filePath, st, false);
    if (look == ENOENT) {
        m_unflushed.insert(parentOf(parentOf(entry.infoPath)));
        return 0;
    }
    m_calls.unlink(AT_FDCWD, entry.infoPath.c_str());
    return look == 0 ? EEXIST : look;
}

int Trash::lookUp(const std::string &path, struct statx &st, bool follow)
{
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    return m_calls.statx(AT_FDCWD, path.c_str(), flags, statxMask, &st) == 0 ? 0 : errno;
}

TrashEntry Trash::entryNamed(const Place &place, const std::string &name) const
{
    return {place.folder + "/info/" + name + std::string(TrashInfoSuffix),
            place.folder + "/files/" + name};
}
