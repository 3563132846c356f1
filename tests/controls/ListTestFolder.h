// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace listtest {

// A fresh folder under the temp folder, removed with everything in it at the end.
class TestFolder
{
public:
    TestFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillory-lists-XXXXXX").string();
        // mkdtemp replaces the trailing six X characters in place, which is why the pattern is a
        // mutable std::string passed through data().
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
    }
    ~TestFolder()
    {
        // The error_code overload keeps remove_all from throwing out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copying is deleted because each copy would remove the same folder.
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const std::string &path() const { return m_path; }
    // Joins with a single slash and no normalizing.
    std::string operator/(const std::string &name) const { return m_path + '/' + name; }

    std::string file(const std::string &name, const std::string &content = "x") const
    {
        // Makes the parent folders of a nested name first.
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream(*this / name, std::ios::binary) << content;
        return *this / name;
    }
    std::string folder(const std::string &name) const
    {
        std::filesystem::create_directories(*this / name);
        return *this / name;
    }
    // mkfifo returns 0 on success.
    void fifo(const std::string &name) const { EXPECT_EQ(mkfifo((*this / name).c_str(), 0644), 0); }
    void link(const std::string &target, const std::string &name) const
    {
        std::filesystem::create_symlink(target, *this / name);
    }

private:
    std::string m_path;
};

} // namespace listtest
