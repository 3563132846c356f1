// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderPath.h"

#include "controls/EInOutError.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

std::string normalFolder(const std::string &path)
{
    fs::path p(path);
    if (p.is_relative())
        p = fs::path(workingFolder()) / p;
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::vector<FolderStep> folderChain(const std::string &folder)
{
    std::vector<FolderStep> chain{{"/", "/"}};
    std::string path;
    for (const auto &part : fs::path(folder).relative_path()) {
        if (part.empty())
            continue;
        path += '/' + part.string();
        chain.push_back({path, part.string()});
    }
    return chain;
}

std::string workingFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error)
        throw EInOutError(error.value());
    return current.string();
}
