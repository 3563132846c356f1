// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/PosixFileSystem.h"

#include "core/Path.h"
#include "engine/journal/RunRecord.h"
#include "engine/plan/CaseFold.h"
#include "engine/plan/TempName.h"
#include "engine/run/FolderNames.h"
#include "engine/system/DurableFiles.h"
#include "engine/system/FolderHandle.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

int errorOf(int result)
{
    return result == 0 ? 0 : errno;
}

constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

} // namespace

PosixFileSystem::PosixFileSystem(const PosixCalls &calls, const EnginePlaces &places)
    : m_calls(calls), m_places(places), m_trash(calls, places)
{}

bool PosixFileSystem::exists(const std::string &path)
{
    struct stat st;
    return m_calls.stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int PosixFileSystem::identify(const std::string &path, FileIdentity &identity)
{
    struct stat st;
    if (m_calls.stat(path.c_str(), &st) != 0)
        return errno;
    identity = IdentityOf(st);
    return 0;
}

// A name the listing lacks may still be there under another case where the folder
// ignores case; only a folder known to tell case apart is trusted to the letter.
bool PosixFileSystem::mayExist(const std::string &path)
{
    const auto folderPath = folderOf(path);
    const auto name = baseName(path);
    Listing &l = m_listings.listing(folderPath);
    if (!l.read || l.names.find(name))
        return true;
    if (!m_keys.folder(folderPath, name).ignoresCase)
        return false;
    if (!l.folded) {
        l.folded.emplace();
        for (std::size_t i = 0; i < l.names.size(); ++i)
            l.folded->insert(FoldCase(l.names.name(i)));
    }
    return l.folded->count(FoldCase(name)) > 0;
}

// The folder's listing gives each regular file's inode, saving a look at each source.
int PosixFileSystem::identifySource(const std::string &source, const std::string &target, bool move,
                                    FileIdentity &identity)
{
    if (!move)
        return identify(source, identity);
    Listing *from = listingTelling(source, target);
    return identifyListed(source, from, from ? from->names.find(baseName(source)) : nullptr,
                          identity);
}

// As identifySource for each, the names of a folder looked up in one go.
int PosixFileSystem::identifySources(const std::vector<std::string> &sources,
                                     const std::vector<std::string> &targets, bool move,
                                     std::vector<FileIdentity> &ids)
{
    if (!move)
        return FileSystem::identifySources(sources, targets, move, ids);
    ids.assign(sources.size(), {});
    struct Batch
    {
        Listing *from;
        std::vector<std::size_t> positions;
        std::vector<std::string_view> names;
    };
    std::vector<Batch> batches;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Listing *from = listingTelling(sources[i], targets[i]);
        if (!from) {
            (void)identify(sources[i], ids[i]);
            continue;
        }
        auto batch = std::find_if(batches.rbegin(), batches.rend(),
                                  [from](const Batch &b) { return b.from == from; });
        auto &b = batch != batches.rend() ? *batch : batches.emplace_back(Batch{from, {}, {}});
        b.positions.push_back(i);
        b.names.push_back(baseName(sources[i]));
    }
    std::vector<const ListedNames::Entry *> found;
    for (auto &batch : batches) {
        batch.from->names.findAll(batch.names, found);
        for (std::size_t k = 0; k < found.size(); ++k) {
            const auto i = batch.positions[k];
            (void)identifyListed(sources[i], batch.from, found[k], ids[i]);
        }
    }
    return 0;
}

// The listing of a moved source's folder where it tells the source's inode: read, on the
// target's volume, and a volume that keeps inode numbers.
PosixFileSystem::Listing *PosixFileSystem::listingTelling(const std::string &source,
                                                          const std::string &target)
{
    const auto [toRead, toDevice] = [&] {
        const Listing &to = m_listings.listing(folderOf(target));
        return std::pair(to.read, to.device);
    }();
    Listing &from = m_listings.listing(folderOf(source));
    if (!from.read || !toRead || from.device != toDevice || !from.keepsInodes)
        return nullptr;
    return &from;
}

// A regular file listed is known by its inode; anything else is looked at.
int PosixFileSystem::identifyListed(const std::string &source, const Listing *from,
                                    const ListedNames::Entry *entry, FileIdentity &identity)
{
    if (!from || !entry || entry->type != DT_REG)
        return identify(source, identity);
    identity = {std::uint64_t(from->device), entry->inode, 0, 0};
    return 0;
}

int PosixFileSystem::proposeTrash(const std::string &path, TrashEntry &entry)
{
    struct stat st;
    if (m_calls.lstat(path.c_str(), &st) != 0)
        return errno;
    // A folder at a target name makes its position fail, as it always did.
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return m_trash.propose(path, path, entry);
}

bool PosixFileSystem::keepsInodes(const std::string &path)
{
    const std::string folderPath(folderOf(path));
    struct stat st;
    if (m_calls.stat(folderPath.c_str(), &st) != 0)
        return true;
    if (const auto it = m_keepsInodes.find(st.st_dev); it != m_keepsInodes.end())
        return it->second;
    return m_keepsInodes.emplace(st.st_dev, KeepsInodes(m_calls, folderPath)).first->second;
}

int PosixFileSystem::remove(const std::string &path)
{
    const int error = errorOf(m_calls.unlink(AT_FDCWD, path.c_str()));
    return error == ENOENT ? 0 : error;
}

int PosixFileSystem::move(const std::string &from, const std::string &to, Replace replace,
                          const Staging &staging)
{
    // Staged data means the source lies on another volume: no rename is tried first.
    if (staging.staged)
        return moveAcross(from, to, replace, staging);
    const int error = place(from, to, replace, staging);
    return error == EXDEV ? moveAcross(from, to, replace, staging) : error;
}

int PosixFileSystem::rename(const std::string &from, const std::string &to, Replace replace)
{
    if (replace == Replace::Allowed)
        return errorOf(m_calls.rename(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0));
    if (m_calls.rename(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system lacks the flag (some FUSE ones do): look first, then rename.
    struct stat st;
    if (m_calls.lstat(to.c_str(), &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return errorOf(m_calls.rename(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0));
}

// A taken name is replaced only once it is known not to bear another link of the source's
// file: rename(2) would do nothing then, and the source's name has to go on its own, with
// nothing sent to the Trash.
int PosixFileSystem::place(const std::string &from, const std::string &to, Replace replace,
                           const Staging &staging)
{
    const int error = rename(from, to, Replace::Never);
    if (error != EEXIST || replace == Replace::Never)
        return error;
    if (IsOtherLink(m_calls, from, to))
        return errorOf(m_calls.unlink(AT_FDCWD, from.c_str()));
    if (replace == Replace::Allowed)
        return rename(from, to, Replace::Allowed);
    if (staging.trash)
        return exchangeIntoPlace(from, to, *staging.trash);
    if (!staging.trashError)
        return EEXIST;
    if (const int error = setAsideVisibly(to))
        return error;
    return rename(from, to, Replace::Never);
}

// No trash can take the unrelated file at path: it moves to a free visible name beside, so
// nothing is deleted and the name is free for the run.
int PosixFileSystem::setAsideVisibly(const std::string &path)
{
    struct stat st;
    if (m_calls.lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return MoveToVisibleName(*this, path, path);
}

// The unrelated file at the target and the new file trade names in one step, so the name is
// never empty; the unrelated file then goes from the new file's old name to the Trash.
int PosixFileSystem::exchangeIntoPlace(const std::string &from, const std::string &to,
                                       const TrashEntry &entry)
{
    if (const int error = m_trash.reserve(entry, to))
        return error;
    // Where inode numbers do not last, a recovery could not tell the two files apart after
    // an exchange: such volumes (FUSE) go the other way.
    const bool exchange = m_listings.listing(folderOf(to)).keepsInodes;
    if (exchange &&
        m_calls.rename(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        if (const int error = m_trash.commit(entry, from)) {
            (void)m_trash.release(entry);
            if (m_calls.rename(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
                return error;
            // The names stay traded: the new file keeps the target, and the unrelated file
            // leaves the new file's old name (a temporary, perhaps) for a visible one beside
            // the target, as where no trash takes it. Done, so that no caller removes what
            // lies at the old name as its own.
            (void)MoveToVisibleName(*this, from, to);
            return 0;
        }
        return 0;
    }
    const int exchangeError = exchange ? errno : EINVAL;
    if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP) {
        (void)m_trash.release(entry);
        // Nothing bears the name any more: the file takes it as a new one.
        return exchangeError == ENOENT ? rename(from, to, Replace::Never) : exchangeError;
    }
    // The volume cannot exchange names (FUSE exFAT): to the Trash first, then the rename.
    if (const int error = m_trash.commit(entry, to)) {
        (void)m_trash.release(entry);
        return error;
    }
    if (const int error = rename(from, to, Replace::Never)) {
        (void)m_trash.restore(entry, to);
        return error;
    }
    return 0;
}

// The source goes only once its copy is on disk under the target name, so a cut at any
// moment leaves the content under its old name, its new name, or both; data a session staged
// leaves the source to that session, which removes it at the run's end.
int PosixFileSystem::moveAcross(const std::string &from, const std::string &to, Replace replace,
                                const Staging &staging)
{
    ++m_movesByCopy;
    std::string temp = staging.temp ? staging.temp() : std::string();
    if (!staging.staged) {
        if (const int error = writeTemp(from, to, temp, true))
            return error;
    }
    if (const int error = place(temp, to, replace, staging)) {
        m_calls.unlink(AT_FDCWD, temp.c_str());
        return error;
    }
    return staging.staged ? 0 : removeMovedSource(from, to);
}

int PosixFileSystem::removeMovedSource(const std::string &from, const std::string &to)
{
    int error = syncFolder(folderOf(to));
    if (!error)
        error = errorOf(m_calls.unlink(AT_FDCWD, from.c_str()));
    if (error)
        m_calls.unlink(AT_FDCWD, to.c_str());
    return error;
}

int PosixFileSystem::copy(const std::string &from, const std::string &to, Replace replace,
                          const Staging &staging)
{
    std::string temp = staging.temp ? staging.temp() : std::string();
    if (!staging.staged) {
        if (const int error = writeTemp(from, to, temp, true))
            return error;
    }
    const int error = place(temp, to, replace, staging);
    if (error)
        m_calls.unlink(AT_FDCWD, temp.c_str());
    return error;
}

int PosixFileSystem::syncFolder(std::string_view folderPath)
{
    return SyncFolder(m_calls, std::string(folderPath));
}

// Opens a regular file for reading; anything else (a folder, a FIFO, a device) is never
// opened, so that a copy can neither block nor set off a device.
int PosixFileSystem::openRegular(const std::string &path, FileHandle &file, struct stat &st,
                                 const FileIdentity *known)
{
    // A source the run found to be a regular file just before is not looked at again.
    if (known && known->regular) {
        st.st_dev = dev_t(known->device);
        st.st_ino = ino_t(known->inode);
    } else if (m_calls.stat(path.c_str(), &st) != 0) {
        return errno;
    } else if (!S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    file = FileHandle(m_calls, m_calls.open(AT_FDCWD, path.c_str(),
                                            O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!file)
        return errno;
    struct stat opened;
    if (m_calls.fstat(file.fd(), &opened) != 0)
        return errno;
    if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return EINVAL;
    st = opened;
    return 0;
}

int PosixFileSystem::writeTemp(const std::string &from, const std::string &near, std::string &temp,
                               bool flush, const FileIdentity *known)
{
    FileHandle in;
    struct stat source;
    if (const int error = openRegular(from, in, source, known))
        return error;
    FileHandle out;
    const auto create = [&](const std::string &path) {
        out = FileHandle(m_calls, m_calls.open(AT_FDCWD, path.c_str(), createFlags, 0600));
        return out ? 0 : errno;
    };
    const int createError = temp.empty() ? WithFreshTempPath(near, temp, create) : create(temp);
    if (createError)
        return createError;
    int error = m_copier.fill(in.fd(), source, out.fd());
    if (!error)
        m_attributes.copy(in.fd(), out.fd());
    if (!error && flush)
        error = FlushFile(m_calls, out.fd());
    if (const int closeError = out.close(); !error)
        error = closeError;
    if (error)
        m_calls.unlink(AT_FDCWD, temp.c_str());
    return error;
}

std::string PosixFileSystem::nameKey(const std::string &path, PathRole)
{
    return m_keys.nameKey(path);
}

void PosixFileSystem::nameKeys(const std::vector<std::string> &paths, PathRole, NameKeys &keys)
{
    m_keys.nameKeys(paths, keys);
}

void PosixFileSystem::listAhead(std::vector<std::string> folders)
{
    m_listings.listAhead(std::move(folders));
}
