// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Paths are byte strings separated by "/"; nothing here asks the file system.

// The name after the last "/", or the whole path when it has none.
std::string_view baseName(std::string_view path);
// The part of path up to and including its last "/"; empty for a bare name.
std::string_view folderPrefix(std::string_view path);
// The folder that holds path's entry: "/" for an entry of the root, "." for a bare name.
std::string_view folderOf(std::string_view path);
// The folder, then "/" and the name; no doubled "/" after a folder that ends in one.
std::string joinPath(std::string_view folder, std::string_view name);
// The folder in the form that takes a bare name appended: ending in "/".
std::string withTrailingSlash(std::string folder);

// The folder in the lists' form: absolute (a relative one is taken from base), "." and ".."
// resolved by the text alone, ending in "/" only at the root.
std::string normalFolder(std::string_view path, std::string_view base);

// A bare name of a folder entry: not empty, no "/", neither "." nor "..".
bool isSingleName(std::string_view name);
// An absolute folder ending in "/", with no empty, "." or ".." part.
bool isNormalFolderPrefix(std::string_view folder);

// "name (n).ext" beside path: a visible name for content that can take neither its target
// nor its old name.
std::string VisibleNameBeside(std::string_view path, int n);

// One step of the way from the root down to a folder.
struct FolderStep
{
    std::string path; // the folder of this step
    std::string name; // its bare name; "/" for the root
};

// The root, then every folder on the path below it, down to folder itself.
std::vector<FolderStep> folderChain(std::string_view folder);

// A hash of paths that also looks up by string_view, so a lookup builds no string.
struct PathHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        return std::hash<std::string_view>{}(text);
    }
};
