// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and opening the trash folders: which trash takes a file, and each trash's folders
// opened without following links and checked to be the user's own.
#include "core/Path.h"
#include "engine/trash/Trash.h"
#include "engine/trash/TrashInfo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned statxMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE | STATX_MNT_ID;
// An owning copy of the folder, for the maps and sets keyed by it.
std::string parentOf(std::string_view path)
{
    return std::string(folderOf(path));
}

// The folder of the trash an entry lies in and the entry's name there; false for two paths
// that are no entry of one trash.
bool splitEntry(const TrashEntry &entry, std::string &folder, std::string &name)
{
    const std::string_view files = folderOf(entry.filePath);
    name = baseName(entry.filePath);
    if (!entry.filePath.starts_with('/') || !isSingleName(name) || baseName(files) != "files")
        return false;
    folder = parentOf(files);
    return entry.infoPath ==
           joinPath(joinPath(folder, "info"), name + std::string(TrashInfoSuffix));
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

} // namespace

int Trash::placeFor(const std::string &path, Place *&place)
{
    const std::string folder = parentOf(path);
    if (const auto it = m_places.find(folder); it != m_places.end()) {
        place = it->second;
        return 0;
    }
    std::string realFolder;
    if (const int error = realFolderOf(path, realFolder))
        return error;
    if (const int error = locate(realFolder, place))
        return error;
    m_places.emplace(folder, place);
    return 0;
}

// The trash an entry was made in: known to this object, or else the trash that files of
// originalPath's folder go to now. ESTALE when the entry lies in another one.
int Trash::placeOf(const TrashEntry &entry, const std::string &originalPath, Place *&place)
{
    std::string folder, name;
    if (!splitEntry(entry, folder, name))
        return EINVAL;
    if (const auto it = m_trashes.find(folder); it != m_trashes.end()) {
        place = &it->second;
        return 0;
    }
    if (const int error = placeFor(originalPath, place))
        return error;
    return place->folder == folder ? 0 : ESTALE;
}

// The trash an entry names, opened (never made) as its kind of trash is: the home trash,
// $topdir/.Trash/$uid or $topdir/.Trash-$uid. EINVAL for an entry in none of them.
int Trash::placeOfEntry(const TrashEntry &entry, Place *&place, std::string &name)
{
    std::string folder;
    if (!splitEntry(entry, folder, name))
        return EINVAL;
    if (const auto it = m_trashes.find(folder); it != m_trashes.end()) {
        place = &it->second;
        return 0;
    }
    const auto uid = std::to_string(m_uid);
    const auto above = parentOf(folder);
    if (!m_homeTrash.empty() && folder == m_homeTrash)
        return openTrash(folder, {}, Kind::Home, false, place);
    if (baseName(folder) == uid && baseName(above) == ".Trash")
        return openTrash(folder, parentOf(above), Kind::Shared, false, place);
    if (baseName(folder) == ".Trash-" + uid)
        return openTrash(folder, above, Kind::Own, false, place);
    return EINVAL;
}

int Trash::locate(const std::string &realFolder, Place *&place)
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
        if (!error && sameVolume(st, folder))
            return openTrash(m_homeTrash, {}, Kind::Home, true, place);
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

// A shared $topdir/.Trash is used only when it is a real folder with the sticky bit, so that
// nobody else can take away or replace our $uid folder in it; anything less falls back to
// $topdir/.Trash-$uid.
int Trash::makeTopdirTrash(const std::string &topdir, Place *&place)
{
    const std::string shared = joinPath(topdir, ".Trash");
    const std::string uid = std::to_string(m_uid);
    struct statx st;
    if (lookUp(shared, st, false) == 0 && S_ISDIR(st.stx_mode) && (st.stx_mode & S_ISVTX) &&
        openTrash(joinPath(shared, uid), topdir, Kind::Shared, true, place) == 0)
        return 0;
    return openTrash(joinPath(topdir, ".Trash-" + uid), topdir, Kind::Own, true, place);
}

// The trash's own folder and its info/ and files/, each opened without following links and
// required to be a real folder of ours, made (0700) where missing when make is set.
int Trash::openTrash(const std::string &folder, const std::string &topdir, Kind kind, bool make,
                     Place *&place)
{
    if (const auto it = m_trashes.find(folder); it != m_trashes.end()) {
        place = &it->second;
        return 0;
    }
    Place opened{.folder = folder, .topdir = topdir, .kind = kind};
    FileHandle above;
    if (const int error = openAbove(opened, make, above))
        return error;
    if (const int error = openOwn(above.fd(), std::string(baseName(folder)), make, opened.root))
        return error;
    if (const int error = openOwn(opened.root.fd(), "info", make, opened.info))
        return error;
    if (const int error = openOwn(opened.root.fd(), "files", make, opened.files))
        return error;
    place = &m_trashes.emplace(folder, std::move(opened)).first->second;
    return 0;
}

// The folder that holds a trash. The folders above the home trash are the user's own (a link
// among them is the user's choice, followed, and made where missing); so is the way to a
// volume's top folder. A shared .Trash must be a sticky folder and no link.
int Trash::openAbove(const Place &place, bool make, FileHandle &above)
{
    const auto openFollowing = [this](const std::string &path, FileHandle &folder) {
        const int fd = m_calls.open(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        folder = FileHandle(m_calls, fd);
        return 0;
    };
    if (place.kind == Kind::Home && make) {
        if (const int error = MakeFolders(m_calls, parentOf(place.folder)))
            return error;
    }
    if (place.kind != Kind::Shared)
        return openFollowing(parentOf(place.folder), above);
    FileHandle top;
    if (const int error = openFollowing(place.topdir, top))
        return error;
    const int fd =
        m_calls.open(top.fd(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    FileHandle shared(m_calls, fd);
    struct stat st;
    if (m_calls.fstat(fd, &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX))
        return EPERM;
    above = std::move(shared);
    return 0;
}

int Trash::openOwn(int parent, const std::string &name, bool make, FileHandle &folder)
{
    if (make && m_calls.mkdir(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    const int error = OpenOwnFolder(m_calls, parent, name.c_str(), m_uid, folder);
    // A link opened as a folder without following it tells only that it is no folder.
    struct stat st;
    if (error == ENOTDIR && m_calls.fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return ELOOP;
    return error;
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

int Trash::lookUp(const std::string &path, struct statx &st, bool follow)
{
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    return m_calls.statx(AT_FDCWD, path.c_str(), flags, statxMask, &st) == 0 ? 0 : errno;
}

int Trash::lookIn(const FileHandle &folder, const std::string &name, struct statx &st)
{
    return m_calls.statx(folder.fd(), name.c_str(), AT_SYMLINK_NOFOLLOW, statxMask, &st) == 0
               ? 0
               : errno;
}
