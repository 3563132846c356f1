// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AsciiCase.h"
#include "engine/run/BatchRun.h"
#include "engine/run/FileSystem.h"
#include "engine/run/RunSession.h"

#include <cerrno>
#include <map>
#include <set>
#include <string>

// An in-memory file system: files are paths with contents, folders a set of paths. It has no
// Trash: a file replaced for the Trash is simply replaced.
// failAt makes the operations of those numbers (counting from 0, all four operations
// counted) fail with failError and change nothing; putAt puts a file of someone else's at a
// name just before the operation of its number; caseInsensitive compares names the way a
// FAT-like volume does.
class FakeFileSystem : public FileSystem
{
public:
    std::map<std::string, std::string> files; // stored name -> content
    std::set<std::string> folders{"/d"};
    bool caseInsensitive = false;
    std::set<int> failAt;
    int failError = EIO;
    std::map<int, std::pair<std::string, std::string>> putAt; // operation -> path, content
    int operations = 0;

    // Failed existence checks of missing files: their answer is the same either way.
    int unchangedAnswers = 0;

    bool exists(const std::string &path) override
    {
        const bool present = find(path) != files.end();
        if (failNow()) {
            unchangedAnswers += present ? 0 : 1;
            return false;
        }
        return present;
    }

    int remove(const std::string &path) override
    {
        if (failNow())
            return failError;
        if (const auto it = find(path); it != files.end())
            files.erase(it);
        return 0;
    }

    int move(const std::string &from, const std::string &to, Replace replace,
             const Staging & = {}) override
    {
        if (const int error = check(from, to, replace))
            return error;
        const auto source = find(from);
        std::string content = source->second;
        files.erase(source);
        put(to, std::move(content));
        return 0;
    }

    int copy(const std::string &from, const std::string &to, Replace replace,
             const Staging & = {}) override
    {
        if (const int error = check(from, to, replace))
            return error;
        put(to, find(from)->second);
        return 0;
    }

    std::string nameKey(const std::string &path, PathRole) override { return fold(path); }

    std::string fold(const std::string &path) const
    {
        if (!caseInsensitive)
            return path;
        return asciiLower(path);
    }

private:
    bool failNow()
    {
        if (const auto it = putAt.find(operations); it != putAt.end())
            put(it->second.first, it->second.second);
        return failAt.count(operations++) > 0;
    }

    std::map<std::string, std::string>::iterator find(const std::string &path)
    {
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (fold(it->first) == fold(path))
                return it;
        }
        return files.end();
    }

    bool isFolder(const std::string &path) const
    {
        for (const auto &folder : folders) {
            if (fold(folder) == fold(path))
                return true;
        }
        return false;
    }

    int check(const std::string &from, const std::string &to, Replace replace)
    {
        if (failNow())
            return failError;
        if (find(from) == files.end())
            return ENOENT;
        if (!isFolder(to.substr(0, to.rfind('/'))))
            return ENOENT;
        if (isFolder(to))
            return replace == Replace::Never ? EEXIST : EISDIR;
        if (replace == Replace::Never && find(to) != files.end())
            return EEXIST;
        return 0;
    }

    // A name that the volume takes for an existing file's replaces that file.
    void put(const std::string &path, std::string content)
    {
        if (const auto it = find(path); it != files.end())
            files.erase(it);
        files[path] = std::move(content);
    }
};

// A run on the fake file system, which has no disk for a journal, locks or flushes.
inline std::vector<FileResult> RunBatch(const TBatchSettings &settings,
                                        const std::vector<std::string> &sources, FakeFileSystem &fs,
                                        const ProgressCallback &onProgress = {})
{
    RunSession session;
    return RunBatch(settings, sources, fs, session, onProgress);
}
