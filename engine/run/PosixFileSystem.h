// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/RunJournal.h"
#include "engine/journal/RunRecord.h"
#include "engine/run/AttributeCopier.h"
#include "engine/run/ByteCopier.h"
#include "engine/run/FileSystem.h"
#include "engine/run/FolderKeys.h"
#include "engine/run/FolderListings.h"
#include "engine/run/ListedNames.h"
#include "engine/system/PosixCalls.h"
#include "engine/trash/Trash.h"

#include <array>
#include <deque>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The file operations on a POSIX system. A move is a rename(2) that first leaves a taken
// name alone, then replaces it (unless it is another link of the file); across volumes it copies
// to a hidden temporary beside the target, flushes it, renames it into place and only then
// removes the source. A copy always writes a hidden temporary, flushes it and renames it into
// place, so a visible name never holds a partial file. A run's session may have written and
// flushed the temporary ahead (Staging::staged); a move then leaves its source to the session. An
// unrelated file at a target trades names with the new file in one exchange and then goes to the
// Trash (where the volume refuses the exchange: to the Trash first, and the new file follows).
// Folder keys are learnt once per object, so use one object per run.
class PosixFileSystem : public FileSystem
{
public:
    explicit PosixFileSystem(const PosixCalls &calls = PosixCalls::system(),
                             const EnginePlaces &places = EnginePlaces::current());

    bool exists(const std::string &path) override;
    int remove(const std::string &path) override;
    int move(const std::string &from, const std::string &to, Replace replace,
             const Staging &staging = {}) override;
    int copy(const std::string &from, const std::string &to, Replace replace,
             const Staging &staging = {}) override;
    std::string nameKey(const std::string &path, PathRole role) override;
    void nameKeys(const std::vector<std::string> &paths, PathRole role, NameKeys &keys) override;
    int identify(const std::string &path, FileIdentity &identity) override;
    // Reads the folders' listings on a thread of their own; the first look at any listing
    // waits for them.
    void listAhead(std::vector<std::string> folders) override;
    bool mayExist(const std::string &path) override;
    int identifySource(const std::string &source, const std::string &target, bool move,
                       FileIdentity &identity) override;
    int identifySources(const std::vector<std::string> &sources,
                        const std::vector<std::string> &targets, bool move,
                        std::vector<FileIdentity> &ids) override;
    int proposeTrash(const std::string &path, TrashEntry &entry) override;

    // Writes the source's content to a hidden temporary (the given name, or a fresh one beside
    // near where none is given); flushed when asked. A failure leaves no temporary.
    [[nodiscard]] int writeTemp(const std::string &from, const std::string &near, std::string &temp,
                                bool flush, const FileIdentity *known = nullptr);
    [[nodiscard]] int syncFolder(std::string_view folderPath);
    Trash &trash() { return m_trash; }
    const EnginePlaces &places() const { return m_places; }
    const PosixCalls &calls() const { return m_calls; }
    // Whether the volume holding path keeps inode numbers from one look to the next.
    bool keepsInodes(const std::string &path);
    // How many moves went by a copy (or tried to): those give their file a new inode.
    std::size_t movesByCopy() const { return m_movesByCopy; }

private:
    using Listing = FolderListings::Listing;

    int rename(const std::string &from, const std::string &to, Replace replace);
    int place(const std::string &from, const std::string &to, Replace replace,
              const Staging &staging);
    int exchangeIntoPlace(const std::string &from, const std::string &to, const TrashEntry &entry);
    int setAsideVisibly(const std::string &path);
    int moveAcross(const std::string &from, const std::string &to, Replace replace,
                   const Staging &staging);
    int removeMovedSource(const std::string &from, const std::string &to);
    int openRegular(const std::string &path, FileHandle &file, struct stat &st,
                    const FileIdentity *known = nullptr);

    PosixCalls m_calls;
    ByteCopier m_copier{m_calls};
    AttributeCopier m_attributes{m_calls};
    EnginePlaces m_places;
    Trash m_trash;
    FolderKeys m_keys{m_calls};
    FolderListings m_listings{m_calls};
    std::unordered_map<dev_t, bool> m_keepsInodes;
    Listing *listingTelling(const std::string &source, const std::string &target);
    int identifyListed(const std::string &source, const Listing *from,
                       const ListedNames::Entry *entry, FileIdentity &identity);
    std::size_t m_movesByCopy = 0;
};
