// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Whether a move or a copy may replace a file that already bears the target name.
enum class Replace { Allowed, Never };

// What a name is used for when the file system is asked to key it.
enum class PathRole { Source, Target };

// The file operations of a run, behind one interface so that tests can make any of them
// fail. Each operation returns 0 or the errno of its failure.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // An existing entry that is not a folder; a link counts as what it points to.
    virtual bool exists(const std::string &path) = 0;
    // Removes the file at path; when there is none, nothing happens.
    virtual int remove(const std::string &path) = 0;
    // Atomic where the file stays on one volume; a folder at the target makes it fail. When
    // the target is another link of the source's file, only the target's name stays.
    virtual int move(const std::string &from, const std::string &to, Replace replace) = 0;
    // Copies a regular file, keeping its permission bits and modification time. Never
    // opens anything else and never leaves a partial file at the target path.
    virtual int copy(const std::string &from, const std::string &to, Replace replace) = 0;

    // Equal for two paths exactly when they name the same folder entry, as this file system
    // compares names, whatever spelling of the folder each path takes. Sources are keyed
    // before targets.
    virtual std::string nameKey(const std::string &path, PathRole role) = 0;
};
