// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Folder paths as the lists keep them: absolute, "/"-separated, ending in "/" only at the root.

// The folder in that form: relative paths are taken from the working folder, "." and ".."
// are resolved by the text alone (a link in the path stays as written).
std::string normalFolder(const std::string &path);

// The folder, then "/" and the name; no doubled "/" at the root.
std::string joinPath(const std::string &folder, const std::string &name);

// One step of the way from the root down to a folder.
struct FolderStep
{
    std::string path; // the folder of this step
    std::string name; // its bare name; "/" for the root
};

// The root, then every folder on the path below it, down to folder itself.
std::vector<FolderStep> folderChain(const std::string &folder);

// The process's working folder; throws EInOutError when it cannot be found.
std::string workingFolder();
