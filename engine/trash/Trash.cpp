// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trash/Trash.h"

#include "core/Path.h"
#include "engine/system/DurableFiles.h"
#include "engine/trash/TrashInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// propose and reserve try attempt numbers up to 16 past TrashNumberedAttempts, while
// releaseUnfinished looks only at the first TrashNumberedAttempts.
constexpr unsigned maxAttempts = TrashNumberedAttempts + 16;
// An info file holds a few lines: anything larger is none of ours.
constexpr std::size_t maxInfoSize = 1 << 16;

std::string infoNameOf(const std::string &name)
{
    return name + std::string(TrashInfoSuffix);
}

} // namespace

Trash::Trash(const PosixCalls &calls, const EnginePlaces &places)
    : m_calls(calls), m_homeTrash(places.homeTrash), m_uid(places.uid),
      m_noise(std::random_device{}())
{}

// The trash for the file at currentPath, and the name its entry is made from.
int Trash::placeForName(const std::string &originalPath, const std::string &currentPath,
                        Place *&place, std::string &name)
{
    // The trash is chosen by where the file is now, while the entry's name comes from its original
    // path. A name that is not a single component gives EINVAL.
    if (const int error = placeFor(currentPath, place))
        return error;
    name = baseName(originalPath);
    return isSingleName(name) ? 0 : EINVAL;
}

int Trash::propose(const std::string &originalPath, const std::string &currentPath,
                   TrashEntry &entry)
{
    Place *place = nullptr;
    std::string name;
    if (const int error = placeForName(originalPath, currentPath, place, name))
        return error;
    for (unsigned attempt = 0; attempt < maxAttempts; ++attempt) {
        const auto candidate = TrashEntryName(name, attempt, m_noise());
        struct statx st;
        // A candidate is free only when neither its info file nor a file in files/ exists. A 0
        // from lookIn means the name is taken, and the next attempt follows.
        int error = lookIn(place->info, infoNameOf(candidate), st);
        if (error == ENOENT)
            error = lookIn(place->files, candidate, st);
        if (error == ENOENT) {
            // Nothing is created here. reserve(entry, ...) later creates the info file, and that
            // fails with EEXIST if the name was taken in the meantime.
            entry = entryNamed(*place, candidate);
            return 0;
        }
        if (error)
            return error;
    }
    return EEXIST;
}

int Trash::reserve(const TrashEntry &entry, const std::string &originalPath)
{
    Place *place = nullptr;
    if (const int error = placeOf(entry, originalPath, place))
        return error;
    std::string text;
    if (const int error = infoTextFor(originalPath, *place, text))
        return error;
    // The name comes from the entry's file path, so the info file matches the name that propose
    // checked.
    return createEntry(*place, std::string(baseName(entry.filePath)), text);
}

int Trash::reserve(const std::string &originalPath, const std::string &currentPath,
                   TrashEntry &entry)
{
    Place *place = nullptr;
    std::string name;
    if (const int error = placeForName(originalPath, currentPath, place, name))
        return error;
    std::string text;
    // The info text is built once, before the loop, and is reused for every candidate.
    if (const int error = infoTextFor(originalPath, *place, text))
        return error;
    for (unsigned attempt = 0; attempt < maxAttempts; ++attempt) {
        const auto candidate = TrashEntryName(name, attempt, m_noise());
        const int error = createEntry(*place, candidate, text);
        // EEXIST means an info file or a file in files/ holds the name. Any other error, or
        // success, ends the loop.
        if (error == EEXIST)
            continue;
        if (!error)
            entry = entryNamed(*place, candidate);
        return error;
    }
    return EEXIST;
}

int Trash::commit(const TrashEntry &entry, const std::string &currentPath)
{
    struct statx st;
    if (const int error = lookUp(currentPath, st, false))
        return error;
    // Folders are refused; only other kinds of entry are moved.
    if (S_ISDIR(st.stx_mode))
        return EISDIR;
    Place *place = nullptr;
    std::string name;
    if (const int error = placeOfEntry(entry, place, name))
        return error;
    const int files = place->files.fd();
    const char *from = currentPath.c_str();
    // The file moves from the caller's path into files/ by descriptor; RENAME_NOREPLACE keeps any
    // entry already under the name.
    if (m_calls.rename(AT_FDCWD, from, files, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // The file system lacks the flag (some FUSE ones do): look first, then rename.
        const int look = lookIn(place->files, name, st);
        if (look != ENOENT)
            return look == 0 ? EEXIST : look;
        if (m_calls.rename(AT_FDCWD, from, files, name.c_str(), 0) != 0)
            return errno;
    }
    // The trash is recorded so that flush() syncs its volume; the rename itself is not flushed
    // here.
    m_unflushed.insert(place->folder);
    return 0;
}

int Trash::release(const TrashEntry &entry)
{
    Place *place = nullptr;
    std::string name;
    // No trash left: no info file either.
    if (const int error = placeOfEntry(entry, place, name))
        return error == ENOENT ? 0 : error;
    // releaseIn removes the info file only when files/ no longer holds the name.
    return releaseIn(*place, name);
}

int Trash::repair(const TrashEntry &entry, const std::string &originalPath)
{
    Place *place = nullptr;
    if (const int error = placeOf(entry, originalPath, place))
        return error;
    const std::string name(baseName(entry.filePath));
    struct statx st;
    if (const int error = lookIn(place->files, name, st))
        return error;
    const auto infoName = infoNameOf(name);
    const int look = lookIn(place->info, infoName, st);
    // An existing, non-empty info file is kept as it is; an empty one is rewritten.
    if (look == 0 && st.stx_size > 0)
        return 0;
    if (look != 0 && look != ENOENT)
        return look;
    std::string text;
    if (const int error = infoTextFor(originalPath, *place, text))
        return error;
    // writeInfo creates with O_EXCL, so an empty info file has to be removed first. ENOENT here
    // means it is already gone.
    if (look == 0 && m_calls.unlink(place->info.fd(), infoName.c_str()) != 0 && errno != ENOENT)
        return errno;
    if (const int error = writeInfo(*place, infoName, text))
        return error;
    m_unflushed.insert(place->folder);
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

int Trash::restore(const TrashEntry &entry, const std::string &target)
{
    Place *place = nullptr;
    std::string name;
    if (const int error = placeOfEntry(entry, place, name))
        return error;
    struct statx st;
    if (const int error = lookIn(place->files, name, st))
        return error;
    if (S_ISDIR(st.stx_mode))
        return EISDIR;
    const int files = place->files.fd();
    const char *to = target.c_str();
    // The file moves by descriptor from files/ to target without replacing any file already there.
    if (m_calls.rename(files, name.c_str(), AT_FDCWD, to, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // The file system lacks the flag (some FUSE ones do): look first, then rename.
        const int look = lookUp(target, st, false);
        if (look != ENOENT)
            return look == 0 ? EEXIST : look;
        if (m_calls.rename(files, name.c_str(), AT_FDCWD, to, 0) != 0)
            return errno;
    }
    m_unflushed.insert(place->folder);
    // The info file stays until flush(), which releases every name recorded here in one batch per
    // trash.
    m_restored[place->folder].push_back(name);
    return 0;
}

int Trash::holds(const TrashEntry &entry)
{
    Place *place = nullptr;
    std::string name;
    if (const int error = placeOfEntry(entry, place, name))
        return error;
    struct statx st;
    // The result is 0 when files/ holds the name, otherwise lookIn's error.
    return lookIn(place->files, name, st);
}

int Trash::releaseUnfinished(const std::string &originalPath)
{
    Place *place = nullptr;
    if (const int error = placeFor(originalPath, place))
        return error;
    std::string location;
    if (const int error = locationFor(originalPath, *place, location))
        return error;
    // Only this prefix is compared, so whatever TrashInfoText writes after the Path line does not
    // matter.
    const auto expected = "[Trash Info]\nPath=" + PercentEncodePath(location) + "\n";
    const std::string original(baseName(originalPath));
    for (unsigned attempt = 0; attempt < TrashNumberedAttempts; ++attempt) {
        const auto name = TrashEntryName(original, attempt, 0);
        struct statx st;
        std::string text;
        // A name is skipped when its file is in files/, when the look fails, or when its info file
        // cannot be read as ours.
        if (lookIn(place->files, name, st) != ENOENT || readInfo(*place, infoNameOf(name), text))
            continue;
        // A match counts either way round: a text that starts with the expected prefix, or a
        // shorter text that the prefix starts with, such as "[Trash Info]\nPa".
        if (text.starts_with(expected) || expected.starts_with(text))
            (void)releaseIn(*place, name);
    }
    // Failures for single names are ignored; only finding the trash or the location can fail the
    // call.
    return 0;
}

int Trash::flush()
{
    int firstError = 0;
    for (auto it = m_restored.begin(); it != m_restored.end();) {
        const auto place = m_trashes.find(it->first);
        if (place != m_trashes.end()) {
            // Names that still fail stay in the vector and are tried again on the next flush. The
            // first error of either loop is returned.
            if (const int error = releaseAll(place->second, it->second); !firstError)
                firstError = error;
        }
        // A trash that is no longer known is dropped together with its names.
        it = it->second.empty() || place == m_trashes.end() ? m_restored.erase(it) : ++it;
    }
    for (auto it = m_unflushed.begin(); it != m_unflushed.end();) {
        const auto place = m_trashes.find(*it);
        int error = 0;
        if (place != m_trashes.end())
            error = FlushVolumeOf(m_calls, place->second.root.fd());
        if (error) {
            firstError = firstError ? firstError : error;
            // A failed flush keeps the trash for the next call.
            ++it;
        } else {
            it = m_unflushed.erase(it);
        }
    }
    return firstError;
}

// The trash for files in path's folder, found (and made) once per folder.
int Trash::locationFor(const std::string &originalPath, const Place &place, std::string &location)
{
    std::string realFolder;
    if (const int error = realFolderOf(originalPath, realFolder))
        return error;
    // The real folder is joined with the original base name, then passed with place.topdir to
    // TrashOriginalLocation.
    location = TrashOriginalLocation(joinPath(realFolder, baseName(originalPath)), place.topdir);
    return 0;
}

int Trash::infoTextFor(const std::string &originalPath, const Place &place, std::string &text)
{
    std::string location;
    if (const int error = locationFor(originalPath, place, location))
        return error;
    // The time comes from m_calls.now, so tests can fix it. localtime_r fills local instead of
    // shared static storage.
    const time_t now = m_calls.now();
    std::tm local{};
    ::localtime_r(&now, &local);
    text = TrashInfoText(location, local);
    return 0;
}

int Trash::writeInfo(const Place &place, const std::string &infoName, const std::string &text)
{
    const int info = place.info.fd();
    // O_EXCL fails with EEXIST when the info name exists, which is how createEntry claims a name.
    // O_NOFOLLOW refuses a link at the name.
    FileHandle file(m_calls,
                    m_calls.open(info, infoName.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file)
        return errno;
    // Not flushed here: the trash's volume is flushed whole before the run's first rename.
    int error = WriteAll(m_calls, file.fd(), text.data(), text.size());
    // close's result is checked too, since a late write error may show only there. The first error
    // is kept.
    if (const int closeError = file.close(); !error)
        error = closeError;
    // After a failure the partial info file is removed, which frees the name again.
    if (error)
        m_calls.unlink(info, infoName.c_str());
    return error;
}

// Only a regular file of ours, no link, and no larger than an info file is read.
int Trash::readInfo(const Place &place, const std::string &infoName, std::string &text)
{
    // O_NONBLOCK keeps the open from blocking on a FIFO at the name. fstat then checks the opened
    // file itself.
    const int fd = m_calls.open(place.info.fd(), infoName.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    const FileHandle file(m_calls, fd);
    struct stat st;
    if (m_calls.fstat(fd, &st) != 0)
        return errno;
    // An oversized file is rejected before reading, and ReadAll's limit still stops a file that
    // grows in the meantime.
    if (!IsOwnRegularFile(st, m_uid) || std::size_t(st.st_size) > maxInfoSize)
        return EINVAL;
    return ReadAll(m_calls, fd, text, maxInfoSize);
}

// The info file is created first and exclusively, which makes the name ours; a file already
// in files/ under that name (left without its info file) keeps the name taken.
int Trash::createEntry(const Place &place, const std::string &name, const std::string &text)
{
    const auto infoName = infoNameOf(name);
    if (const int error = writeInfo(place, infoName, text))
        return error;
    struct statx st;
    // When a file in files/ already has the name, or the look fails, the new info file is taken
    // back out.
    const int look = lookIn(place.files, name, st);
    if (look == ENOENT) {
        m_unflushed.insert(place.folder);
        return 0;
    }
    m_calls.unlink(place.info.fd(), infoName.c_str());
    return look == 0 ? EEXIST : look;
}

int Trash::releaseIn(const Place &place, const std::string &name)
{
    struct statx st;
    const int look = lookIn(place.files, name, st);
    if (look != ENOENT)
        return look == 0 ? EEXIST : look;
    if (m_calls.unlink(place.info.fd(), infoNameOf(name).c_str()) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

// Removing a file that holds data can wait on the disk (a volume that discards freed blocks
// waits for each): many info files are removed by several threads at once. The names whose
// removal failed stay in names.
int Trash::releaseAll(const Place &place, std::vector<std::string> &names)
{
    // threads is names/64, clamped to 1..16. Ten names use 1 thread; 200 use 3, with thread 0
    // taking indices 0, 3, 6 and so on; 2000 use 16.
    constexpr std::size_t namesPerThread = 64;
    constexpr std::size_t maxThreads = 16;
    const auto threads = std::clamp<std::size_t>(names.size() / namesPerThread, 1, maxThreads);
    // Each index is written by one thread only, so errors needs no lock, and names is not resized
    // while the threads run.
    std::vector<int> errors(names.size(), 0);
    const auto release = [&](std::size_t first) {
        for (std::size_t i = first; i < names.size(); i += threads) {
            const int error = releaseIn(place, names[i]);
            // EEXIST means the file is back in files/ and keeps its info file. That name counts as
            // done and leaves the list.
            errors[i] = error == EEXIST ? 0 : error;
        }
    };
    {
        std::vector<std::jthread> workers;
        for (std::size_t first = 1; first < threads; ++first) {
            try {
                workers.emplace_back(release, first);
            } catch (const std::system_error &) {
                release(first);
            }
        }
        // The calling thread takes share 0. The jthreads join at the end of this block, before
        // errors is read.
        release(0);
    }
    int firstError = 0;
    std::vector<std::string> failed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (errors[i]) {
            firstError = firstError ? firstError : errors[i];
            failed.push_back(std::move(names[i]));
        }
    }
    names = std::move(failed);
    return firstError;
}

TrashEntry Trash::entryNamed(const Place &place, const std::string &name) const
{
    // Both paths are built as text from place.folder: info/<name> plus TrashInfoSuffix, and
    // files/<name>.
    return {place.folder + "/info/" + infoNameOf(name), place.folder + "/files/" + name};
}
