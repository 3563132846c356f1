// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Only the parent folders are made. The last part of the path is left for the caller to create as
// a file, fifo or link.
void makeParent(const std::string &path)
{
    fs::create_directories(fs::path(path).parent_path());
}

} // namespace

TempFolder::TempFolder()
{
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X in place with a
    // unique suffix and creates the folder.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillory-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    // After mkdtemp, pattern holds the path of the folder actually made.
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // Removal errors are swallowed so that the destructor cannot throw; a failed removal leaves
    // the folder behind.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

// Plain joining with no normalising. For example, a folder /tmp/quillory-test-Ab12Cd and "a/b.txt"
// give /tmp/quillory-test-Ab12Cd/a/b.txt.
std::string TempFolder::operator/(std::string_view relative) const
{
    std::string path = m_path;
    path += '/';
    path += relative;
    return path;
}

std::string TempFolder::write(const std::string &relative, const std::string &content) const
{
    const auto path = *this / relative;
    makeParent(path);
    WriteFile(path, content);
    return path;
}

std::string TempFolder::folder(const std::string &relative) const
{
    const auto path = *this / relative;
    fs::create_directories(path);
    return path;
}

std::string TempFolder::fifo(const std::string &relative) const
{
    const auto path = *this / relative;
    makeParent(path);
    // An existing path makes mkfifo fail, and the errno is thrown with the path in the message.
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo " + path);
    return path;
}

std::string TempFolder::link(const std::string &target, const std::string &relative) const
{
    const auto path = *this / relative;
    makeParent(path);
    // create_symlink throws if path already exists. The target is stored as given, so a relative
    // target resolves from the link's own folder.
    fs::create_symlink(target, path);
    return path;
}

void WriteFile(const std::string &path, const std::string &content)
{
    // The temporary stream truncates any existing file and is closed at the end of this statement.
    // Binary mode writes the bytes unchanged.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The old working folder is read in the initializer, before the change, so the destructor can go
// back to it.
WorkingFolder::WorkingFolder(const std::string &path) : m_previous(fs::current_path().string())
{
    fs::create_directories(path);
    fs::current_path(path);
}

WorkingFolder::~WorkingFolder()
{
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    fs::current_path(m_previous, ignored);
}
