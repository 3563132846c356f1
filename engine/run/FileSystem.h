// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/plan/RunPlan.h"
#include "engine/system/FileIdentity.h"

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TrashEntry;

// Whether a move or a copy may replace a file that already bears the target name: never,
// plainly (a file of the run whose content is safe elsewhere), or by sending that unrelated
// file to the Trash.
enum class Replace { Allowed, Never, ToTrash };

// What a name is used for when the file system is asked to key it.
enum class PathRole { Source, Target };

// What a run decided for one position before its first file operation.
struct Staging
{
    // The hidden name beside the target for a copy's data, made when a copy asks for it;
    // none given, a fresh one is picked.
    std::function<std::string()> temp;
    const TrashEntry *trash = nullptr; // where the unrelated file at the target goes
    // Why no trash can take that file: it moves to a visible name beside (a folder stays, and
    // the position fails).
    int trashError = 0;
    // The temporary holds the data already, flushed; a move leaves its source to the run's
    // session, which removes it once the target is flushed.
    bool staged = false;
};

// A source that a run could not remove after its copy reached the target on another volume.
struct LateFailure
{
    std::string source;
    int error = 0;
};

// The file operations of a run, behind one interface so that tests can make any of them
// fail. Each operation returns 0 or the errno of its failure.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // An existing entry that is not a folder; a link counts as what it points to.
    virtual bool exists(const std::string &path) = 0;
    // Removes the file at path; when there is none, nothing happens.
    [[nodiscard]] virtual int remove(const std::string &path) = 0;
    // Atomic where the file stays on one volume; a folder at the target makes it fail. When
    // the target is another link of the source's file, only the target's name stays.
    [[nodiscard]] virtual int move(const std::string &from, const std::string &to, Replace replace,
                                   const Staging &staging = {}) = 0;
    // Copies a regular file, keeping its permission bits and modification time. Never
    // opens anything else and never leaves a partial file at the target path.
    [[nodiscard]] virtual int copy(const std::string &from, const std::string &to, Replace replace,
                                   const Staging &staging = {}) = 0;

    // Equal for two paths exactly when they name the same folder entry, as this file system
    // compares names, whatever spelling of the folder each path takes. Sources are keyed
    // before targets.
    virtual std::string nameKey(const std::string &path, PathRole role) = 0;
    // The keys of many paths, in order, as nameKey makes them; paths outlive keys.
    virtual void nameKeys(const std::vector<std::string> &paths, PathRole role, NameKeys &keys);

    // What the file at path is (a link counts as what it points to). ENOSYS where the file
    // system cannot tell, and then no file at a target is taken for an unrelated one.
    virtual int identify(const std::string &, FileIdentity &) { return ENOSYS; }
    // What a source is, as its run records it: enough for a recovery to know it again. A
    // move within one volume needs no more than its inode.
    virtual int identifySource(const std::string &source, const std::string &, bool,
                               FileIdentity &identity)
    {
        return identify(source, identity);
    }
    // The folders a run is about to look into: a file system may start reading them now.
    virtual void listAhead(std::vector<std::string>) {}
    // identifySource for each position, into ids; stops at the first ENOSYS, and returns it.
    virtual int identifySources(const std::vector<std::string> &sources,
                                const std::vector<std::string> &targets, bool move,
                                std::vector<FileIdentity> &ids);
    // False only where path surely names nothing (a look at its folder's listing); saves a
    // look at each target that is free.
    virtual bool mayExist(const std::string &) { return true; }
    // Picks the Trash entry for the unrelated file at path, creating nothing.
    virtual int proposeTrash(const std::string &, TrashEntry &) { return ENOSYS; }
};

// Moves the file at from to the first free "name (n).ext" beside path, for content that can
// take neither its own name nor its target and must not stay hidden or be lost. A name that
// is taken, or that fails for another reason, is passed over: the next may take the file.
[[nodiscard]] int MoveToVisibleName(FileSystem &fs, const std::string &from,
                                    const std::string &path);
