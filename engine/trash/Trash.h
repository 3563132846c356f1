// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/EnginePlaces.h"
#include "engine/system/FolderHandle.h"
#include "engine/system/PosixCalls.h"
#include "engine/trash/TrashPlaces.h"

#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

// One entry of a trash: the info file that describes it and the name its file takes in files/.
struct TrashEntry
{
    std::string infoPath;
    std::string filePath;

    bool operator==(const TrashEntry &) const = default;
};

// The user's freedesktop.org Trash, done without Qt so that names stay bytes. A file goes to
// the home trash when it is on the home trash's volume, else to the trash at the top of its
// own volume ($topdir/.Trash/$uid where $topdir/.Trash is a sticky folder and no link, else
// $topdir/.Trash-$uid). Never across volumes: where no trash can be used, the file stays and
// the call fails. Only files: a folder would need the trash's directory-size cache kept up to
// date.
//
// A trash's own folder and its info/ and files/ are opened without following links and must
// be real folders of this user's (made 0700 where missing); every entry is made, looked at,
// renamed and removed relative to them, never by a path through them. A trash that fails the
// checks is not used, and nothing in or behind it is touched.
//
// Trashing is split so that a run can journal each step: reserve (the info file exists, the
// file does not yet sit in files/), commit (one rename into files/), or release (the info
// file goes again). Every call returns 0 or an errno and throws nothing. The home trash path
// is read from the environment when the object is made; use one object per run.
class Trash
{
public:
    explicit Trash(const PosixCalls &calls = PosixCalls::system(),
                   const EnginePlaces &places = EnginePlaces::current());

    // Picks, without creating anything, an entry for the file now at currentPath that will
    // record originalPath (the name it bore before a run swapped it away; the same folder).
    // Makes the trash of the file's volume where it is missing.
    [[nodiscard]] int propose(const std::string &originalPath, const std::string &currentPath,
                              TrashEntry &entry);
    // Creates the info file of a proposed entry exclusively; EEXIST when its name has been
    // taken since.
    [[nodiscard]] int reserve(const TrashEntry &entry, const std::string &originalPath);
    // Both in one: an entry under a name that nobody holds, its info file created.
    [[nodiscard]] int reserve(const std::string &originalPath, const std::string &currentPath,
                              TrashEntry &entry);
    // Renames the file at currentPath into the reserved entry, never over an existing file.
    [[nodiscard]] int commit(const TrashEntry &entry, const std::string &currentPath);
    // Removes the info file of an entry whose file never arrived. EEXIST, touching nothing,
    // when the entry's file is in files/: the entry is complete and stays.
    [[nodiscard]] int release(const TrashEntry &entry);
    // Writes the info file of a complete entry anew when a power cut lost it or left it
    // empty (before a flush); an entry whose info file has content is left as it is.
    // ENOENT when the entry's file is not in files/.
    [[nodiscard]] int repair(const TrashEntry &entry, const std::string &originalPath);
    // Reserve, commit, and release again when the commit fails. The entry is filled in when
    // given.
    [[nodiscard]] int moveToTrash(const std::string &path, TrashEntry *entry = nullptr);
    // Renames the file of a complete entry out of files/ to target, never over an existing
    // file (EEXIST where target is taken, also on a volume without the no-replace flag of
    // rename); its info file goes at the next flush. ENOENT when files/ holds nothing under
    // the entry's name, EISDIR for a folder there.
    [[nodiscard]] int restore(const TrashEntry &entry, const std::string &target);
    // 0 when the entry's file is in files/, ENOENT when it is not, else why it cannot be told.
    [[nodiscard]] int holds(const TrashEntry &entry);
    // A cut between reserve and commit leaves an info file whose file never came, its text
    // maybe cut short (down to empty). Removes those that record originalPath among the
    // numbered names that entries for it take first.
    [[nodiscard]] int releaseUnfinished(const std::string &originalPath);
    // Removes the info files of the entries restored since the last flush, then flushes the
    // volumes of the trashes written since, so that the info files and the renames survive a
    // power cut. Once at the end of a run is enough.
    [[nodiscard]] int flush();

    const std::string &homeTrash() const { return m_homeTrash; }
    TrashPlaces places() const { return {m_homeTrash, unsigned(m_uid)}; }

private:
    enum class Kind { Home, Shared, Own };

    // A trash: its folder, the top folder of its volume (empty for the home trash), and its
    // folders, open.
    struct Place
    {
        std::string folder;
        std::string topdir;
        Kind kind = Kind::Home;
        FileHandle root = {};
        FileHandle info = {};
        FileHandle files = {};
    };

    int placeFor(const std::string &path, Place *&place);
    int placeForName(const std::string &originalPath, const std::string &currentPath, Place *&place,
                     std::string &name);
    int placeOf(const TrashEntry &entry, const std::string &originalPath, Place *&place);
    int placeOfEntry(const TrashEntry &entry, Place *&place, std::string &name);
    int locate(const std::string &realFolder, Place *&place);
    int makeTopdirTrash(const std::string &topdir, Place *&place);
    int openTrash(const std::string &folder, const std::string &topdir, Kind kind, bool make,
                  Place *&place);
    int openAbove(const Place &place, bool make, FileHandle &above);
    int openOwn(int parent, const std::string &name, bool make, FileHandle &folder);
    int realFolderOf(const std::string &path, std::string &realFolder);
    int locationFor(const std::string &originalPath, const Place &place, std::string &location);
    int infoTextFor(const std::string &originalPath, const Place &place, std::string &text);
    int writeInfo(const Place &place, const std::string &infoName, const std::string &text);
    int readInfo(const Place &place, const std::string &infoName, std::string &text);
    int createEntry(const Place &place, const std::string &name, const std::string &text);
    int releaseIn(const Place &place, const std::string &name);
    int releaseAll(const Place &place, std::vector<std::string> &names);
    int lookUp(const std::string &path, struct statx &st, bool follow);
    int lookIn(const FileHandle &folder, const std::string &name, struct statx &st);
    TrashEntry entryNamed(const Place &place, const std::string &name) const;

    PosixCalls m_calls;
    std::string m_homeTrash;
    uid_t m_uid;
    std::mt19937_64 m_noise;
    // Each trash by its folder, and the trash of each folder a file was trashed from.
    std::unordered_map<std::string, Place> m_trashes;
    std::unordered_map<std::string, Place *> m_places;
    std::unordered_map<std::string, std::string> m_realFolders;
    std::set<std::string> m_unflushed;
    // The entries restored since the last flush, by their trash's folder: their info files
    // are still to go.
    std::unordered_map<std::string, std::vector<std::string>> m_restored;
};
