// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Path.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string_view baseName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Keeps the last "/": "a/b/c" gives "a/b/", "/x" gives "/".
std::string_view folderPrefix(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string_view folderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // A slash at 0 means an entry of the root, whose folder keeps its "/"; "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // An empty folder yields "/" and the name, so joinPath("", "x") is "/x".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string withTrailingSlash(std::string folder)
{
    if (!folder.ends_with('/'))
        folder += '/';
    return folder;
}

std::string normalFolder(std::string_view path, std::string_view base)
{
    fs::path p(path);
    if (p.is_relative())
        p = fs::path(base) / p;
    // For example, "../b" under base "/a/c" becomes "/a/b"; lexically_normal may leave a trailing
    // "/", which the loop strips, never from the root "/".
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::vector<FolderStep> folderChain(std::string_view folder)
{
    std::vector<FolderStep> chain{{"/", "/"}};
    std::string path;
    // relative_path drops the leading root, and the empty element a trailing "/" yields is
    // skipped, so "/a/b/" gives "/", "/a", "/a/b".
    for (const auto &part : fs::path(folder).relative_path()) {
        if (part.empty())
            continue;
        path += '/' + part.string();
        chain.push_back({path, part.string()});
    }
    return chain;
}

bool isSingleName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool isNormalFolderPrefix(std::string_view folder)
{
    if (!folder.starts_with('/') || !folder.ends_with('/'))
        return false;
    // Each pass checks the part up to the next "/": "/a/b/" checks "a" then "b"; "/" alone has no
    // part and passes, "/a//" fails on its empty part.
    for (std::size_t at = 1; at < folder.size();) {
        const auto end = folder.find('/', at);
        if (!isSingleName(folder.substr(at, end - at)))
            return false;
        at = end + 1;
    }
    return true;
}

std::string VisibleNameBeside(std::string_view path, int n)
{
    const auto nameStart = folderPrefix(path).size();
    auto dot = path.rfind('.');
    // A dot at or before the name's start begins no extension: "d/a.jpg" gives "d/a (2).jpg",
    // "d/.rc" gives "d/.rc (2)", "x.y/a" gives "x.y/a (2)".
    if (dot == std::string_view::npos || dot <= nameStart)
        dot = path.size();
    std::string visible(path.substr(0, dot));
    visible += " (";
    visible += std::to_string(n);
    visible += ')';
    visible += path.substr(dot);
    return visible;
}
