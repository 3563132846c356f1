// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderReader.h"

#include "controls/EInOutError.h"
#include "controls/MaskMatcher.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

struct FolderCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};
using FolderHandle = std::unique_ptr<DIR, FolderCloser>;

// The entry type readdir gives spares a stat per entry; links and unknown types need one.
std::optional<EntryKind> kindOf(DIR *dir, const dirent &entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return std::nullopt;
    }
    struct stat target;
    if (fstatat(dirfd(dir), entry.d_name, &target, 0) != 0)
        return std::nullopt;
    if (S_ISREG(target.st_mode))
        return EntryKind::File;
    if (S_ISDIR(target.st_mode))
        return EntryKind::Folder;
    return std::nullopt;
}

// A folder that may be entered but not listed (mode 0311, or another user's with execute only)
// is no error: it is entered, and its search finds nothing. Only a folder that cannot be
// entered at all is one.
bool canEnterUnlisted(const std::string &folder, int error)
{
    struct stat entered;
    return (error == EACCES || error == EPERM) && stat((folder + "/.").c_str(), &entered) == 0 &&
           S_ISDIR(entered.st_mode);
}

// Room for what a folder of this size holds, so a big folder's list is not copied as it grows:
// a folder's size grows with its entries (some 20 to 40 bytes each on common file systems),
// and memory set aside but never filled costs nothing.
std::size_t expectedEntries(DIR *dir)
{
    constexpr std::size_t BytesPerEntry = 16;
    constexpr std::size_t MostReserved = std::size_t(1) << 22;
    struct stat folder;
    if (fstat(dirfd(dir), &folder) != 0 || folder.st_size <= 0)
        return 0;
    return std::min(std::size_t(folder.st_size) / BytesPerEntry, MostReserved);
}

// Room set aside per expected entry for its name: more than most names need.
constexpr std::size_t BytesPerName = 24;

} // namespace

FolderReader::FolderReader(OpenFolder openFolder, ReadEntry readEntry)
    : m_openFolder(std::move(openFolder)), m_readEntry(std::move(readEntry))
{}

void FolderReader::checkFolder(const std::string &folder) const
{
    FolderHandle dir(m_openFolder(folder.c_str()));
    const int error = errno;
    if (!dir && !canEnterUnlisted(folder, error))
        throw EInOutError(error);
}

// Calls reserve(expected entries) once the folder is open, then add(name, kind) for each entry
// kept.
template <typename Reserve, typename Add>
void FolderReader::enumerate(const std::string &folder, const Progress &progress, Reserve reserve,
                             Add add) const
{
    FolderHandle dir(m_openFolder(folder.c_str()));
    if (!dir) {
        const int error = errno;
        if (canEnterUnlisted(folder, error))
            return;
        throw EInOutError(error);
    }
    reserve(expectedEntries(dir.get()));
    std::size_t kept = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = m_readEntry(dir.get());
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;
        if (const auto kind = kindOf(dir.get(), *entry)) {
            add(std::string_view(entry->d_name), *kind);
            if (progress)
                progress(++kept);
        }
    }
    if (errno != 0)
        throw EInOutError(errno);
}

std::vector<FolderEntry> FolderReader::entries(const std::string &folder,
                                               const Progress &progress) const
{
    std::vector<FolderEntry> result;
    enumerate(
        folder, progress, [&result](std::size_t expected) { result.reserve(expected); },
        [&result](std::string_view name, EntryKind kind) {
            result.push_back({std::string(name), kind});
        });
    return result;
}

std::shared_ptr<FolderNames> FolderReader::listing(const std::string &folder,
                                                   const Progress &progress) const
{
    auto names = std::make_shared<FolderNames>();
    enumerate(
        folder, progress,
        [&names](std::size_t expected) { names->reserve(expected, expected * BytesPerName); },
        [&names](std::string_view name, EntryKind kind) { names->add(name, kind); });
    return names;
}

std::vector<std::string> FolderReader::readFiles(const std::string &folder, const QString &mask,
                                                 NameOrder &order) const
{
    return selectFiles(entries(folder), mask, order);
}

std::vector<std::string> FolderReader::readFolders(const std::string &folder,
                                                   NameOrder &order) const
{
    return selectFolders(entries(folder), order);
}

// A name is moved out of its entry into the last of its rows.
std::vector<std::string> FolderReader::selectFiles(std::vector<FolderEntry> entries,
                                                   const QString &mask, NameOrder &order)
{
    const MaskMatcher matcher(mask);
    std::vector<std::string> listed;
    listed.reserve(entries.size());
    for (auto &entry : entries) {
        if (entry.kind != EntryKind::File)
            continue;
        const int count = matcher.matchCount(entry.name);
        for (int i = 0; i < count; ++i)
            listed.push_back(i + 1 < count ? entry.name : std::move(entry.name));
    }
    order.sort(listed);
    return listed;
}

std::vector<std::string> FolderReader::selectFolders(const std::vector<FolderEntry> &entries,
                                                     NameOrder &order)
{
    std::vector<std::string> listed;
    for (const auto &entry : entries) {
        if (entry.kind == EntryKind::Folder)
            listed.push_back(entry.name);
    }
    order.sort(listed);
    return listed;
}

std::vector<std::string> FolderReader::selectFolders(const FolderNames &names, NameOrder &order)
{
    return names.foldersInOrder(order);
}
