// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/FolderNames.h"
#include "controls/NameOrder.h"

#include <QString>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Reads folders for the lists with readdir, so names that are not valid UTF-8 are kept as
// bytes. Hidden names, FIFOs, sockets, devices and dangling links are left out.
class FolderReader
{
public:
    using OpenFolder = std::function<DIR *(const char *path)>;
    using ReadEntry = std::function<dirent *(DIR *dir)>;
    // Told how many entries have been kept so far, after each one.
    using Progress = std::function<void(std::size_t kept)>;

    // openFolder and readEntry stand in for opendir(3) and readdir(3), so tests can make a
    // folder fail to open or to read.
    explicit FolderReader(OpenFolder openFolder = ::opendir, ReadEntry readEntry = ::readdir);

    // Throws EInOutError with the errno of the failure; nothing is read then. A folder that can
    // be entered but not listed holds nothing.
    std::vector<FolderEntry> entries(const std::string &folder,
                                     const Progress &progress = {}) const;
    // As above, packed, for lists to share.
    std::shared_ptr<FolderNames> listing(const std::string &folder,
                                         const Progress &progress = {}) const;
    // Throws EInOutError when the folder cannot be entered.
    void checkFolder(const std::string &folder) const;

    // The files of folder that mask matches, in list order.
    std::vector<std::string> readFiles(const std::string &folder, const QString &mask,
                                       NameOrder &order) const;
    // The subfolders of folder, in list order.
    std::vector<std::string> readFolders(const std::string &folder, NameOrder &order) const;

    static std::vector<std::string> selectFiles(std::vector<FolderEntry> entries,
                                                const QString &mask, NameOrder &order);
    static std::vector<std::string> selectFolders(const std::vector<FolderEntry> &entries,
                                                  NameOrder &order);
    static std::vector<std::string> selectFolders(const FolderNames &names, NameOrder &order);

private:
    template <typename Reserve, typename Add>
    void enumerate(const std::string &folder, const Progress &progress, Reserve reserve,
                   Add add) const;

    OpenFolder m_openFolder;
    ReadEntry m_readEntry;
};
