// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RunInvariant.h"

#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder();

    const std::string &path() const { return m_path; }
    // The full path of name in this folder, after writing content there.
    std::string write(const std::string &name, const std::string &content) const;

private:
    std::string m_path;
};

void WriteFile(const std::string &path, const std::string &content);
std::string ReadFile(const std::string &path);

// Every file and folder below root by full path, files with their contents.
Snapshot SnapshotOf(const std::string &root);
