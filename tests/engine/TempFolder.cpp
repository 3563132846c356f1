// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Builds a mkdtemp pattern under TMPDIR, or under /tmp when TMPDIR is unset or empty, and throws
// when the folder cannot be made, so an object exists only once its folder does.
TempFolder::TempFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillory-test-XXXXXX";
    // mkdtemp rewrites the six trailing X characters in place, which is why the buffer of pattern
    // is passed and pattern itself is then kept as the path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps the destructor from throwing; a tree that cannot be removed is
    // left behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::write(const std::string &name, const std::string &content) const
{
    const auto path = m_path + "/" + name;
    WriteFile(path, content);
    return path;
}

void WriteFile(const std::string &path, const std::string &content)
{
    // Binary mode truncates any existing file and writes the bytes unchanged.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The entry checks follow links, so a link to a folder is marked FolderMark but not descended
// into, which is the iterator's default, and a link to a file carries its target's contents; FIFOs
// and dangling links get SpecialMark.
Snapshot SnapshotOf(const std::string &root)
{
    Snapshot snapshot;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto path = entry.path().string();
        if (entry.is_directory())
            snapshot[path] = FolderMark;
        else if (entry.is_regular_file())
            snapshot[path] = ReadFile(path);
        else
            snapshot[path] = SpecialMark;
    }
    return snapshot;
}
