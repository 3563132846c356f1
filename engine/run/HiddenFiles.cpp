// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/HiddenFiles.h"

#include "core/Path.h"
#include "engine/plan/TempName.h"
#include "engine/run/FileSystem.h"
#include "engine/run/FolderLock.h"
#include "engine/system/FolderHandle.h"

#include <cerrno>

namespace {

// The hidden names of a run in one folder: the temporaries and set-aside files it made there.
std::vector<std::string> hiddenNames(const PosixCalls &calls, const std::string &folder,
                                     const std::string &runId)
{
    // The dash after the run id keeps one run's id from matching another's that merely starts with
    // it, so run "12" never claims the names of run "123". A name equal to the prefix alone is not
    // taken.
    const std::string prefix = std::string(TempNamePrefix) + runId + "-";
    std::vector<std::string> names;
    const DirHandle dir(calls, calls.opendir(folder.c_str()));
    // A folder that cannot be opened gives no names, so it is passed over.
    if (!dir)
        return names;
    while (const dirent *entry = calls.readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(prefix) && name.size() > prefix.size())
            names.emplace_back(name);
    }
    return names;
}

// The hidden name without its dot, else the first "name (n)" that is free.
std::string toLight(FileSystem &fs, const std::string &hidden)
{
    const std::string visible = joinPath(folderOf(hidden), baseName(hidden).substr(1));
    // Replace::Never keeps whatever already bears the visible name. Failing that, the numbered
    // names are tried in turn.
    if (fs.move(hidden, visible, Replace::Never) == 0)
        return visible;
    // Only EEXIST is worth another number. Any other error, or 100 taken names, ends the search
    // and leaves the file hidden, with an empty result.
    for (int n = 1; n <= 100; ++n) {
        auto numbered = VisibleNameBeside(visible, n);
        if (const int error = fs.move(hidden, numbered, Replace::Never); error == 0)
            return numbered;
        else if (error != EEXIST)
            break;
    }
    return {};
}

} // namespace

std::vector<std::string> BringHiddenFilesToLight(const PosixCalls &calls, FileSystem &fs,
                                                 const std::string &stateFolder,
                                                 const std::string &runId)
{
    std::vector<std::string> visible;
    // Only folders whose locks no live run holds are searched, so a running run's temporaries stay
    // untouched.
    for (const auto &folder : StaleLockedFolders(calls, stateFolder)) {
        for (const auto &name : hiddenNames(calls, folder, runId)) {
            if (auto path = toLight(fs, joinPath(folder, name)); !path.empty())
                visible.push_back(std::move(path));
        }
    }
    return visible;
}
