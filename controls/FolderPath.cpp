// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderPath.h"

#include "controls/EInOutError.h"

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

std::string normalFolder(const std::string &path)
{
    // The working folder is asked for only when it is needed: it may be gone.
    return ::normalFolder(path, fs::path(path).is_relative() ? workingFolder() : std::string());
}

namespace {

std::string givenStartFolder;

} // namespace

std::string startFolder()
{
    return givenStartFolder.empty() ? workingFolder() : givenStartFolder;
}

void setStartFolder(std::string folder)
{
    givenStartFolder = std::move(folder);
}

std::string workingFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error)
        throw EInOutError(error.value());
    return current.string();
}
