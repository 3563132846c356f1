// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder();

    const std::string &path() const { return m_path; }
    // The full path of relative in this folder.
    std::string operator/(std::string_view relative) const;

    // Each returns the full path of what it made; missing folders on the way are made too.
    std::string write(const std::string &relative, const std::string &content = "x") const;
    std::string folder(const std::string &relative) const;
    std::string fifo(const std::string &relative) const;
    std::string link(const std::string &target, const std::string &relative) const;

private:
    std::string m_path;
};

void WriteFile(const std::string &path, const std::string &content);
std::string ReadFile(const std::string &path);

// Runs the rest of a test in another working folder, made when missing, and goes back after.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::string &path);
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    ~WorkingFolder();

private:
    std::string m_previous;
};
