// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/FolderListings.h"

#include "engine/system/FolderHandle.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

FolderListings::FolderListings(const PosixCalls &calls) : m_calls(calls) {}

// When stat or opendir fails, the listing comes back with read false and no names.
FolderListings::Listing FolderListings::read(const PosixCalls &calls, const std::string &folderPath)
{
    Listing l;
    struct stat st;
    if (calls.stat(folderPath.c_str(), &st) != 0)
        return l;
    const DirHandle dir(calls, calls.opendir(folderPath.c_str()));
    if (!dir)
        return l;
    l.device = st.st_dev;
    l.keepsInodes = KeepsInodes(calls, folderPath);
    while (const dirent *entry = calls.readdir(dir.get()))
        l.names.add(entry->d_name, {entry->d_ino, entry->d_type});
    l.read = true;
    return l;
}

void FolderListings::listAhead(std::vector<std::string> folders)
{
    // A call whose listing is still pending is ignored; once adopted, the future is no longer
    // valid.
    if (m_listedAhead.valid())
        return;
    // Keyed as a path's folder is: without the slash a destination ends in.
    for (auto &folder : folders) {
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
    }
    // Sorted and deduplicated so that each folder is read once.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    const auto readAll = [calls = m_calls, folders = std::move(folders)] {
        std::vector<std::pair<std::string, Listing>> listed;
        for (const auto &folder : folders) {
            listed.emplace_back(folder, read(calls, folder));
            // Indexed on the worker thread, so the run's thread does not pay for it.
            listed.back().second.names.index();
        }
        return listed;
    };
    try {
        // std::async throws system_error when it cannot start a thread; m_listedAhead then stays
        // invalid.
        m_listedAhead = std::async(std::launch::async, readAll);
    } catch (const std::system_error &) {
        // No thread to spare: each folder is read when first looked at.
    }
}

void FolderListings::adoptListedAhead()
{
    for (auto &[folder, listed] : m_listedAhead.get())
        m_byFolder.try_emplace(std::move(folder), std::move(listed));
}

FolderListings::Listing &FolderListings::listing(std::string_view folderPath)
{
    // The first look blocks until the thread has read every folder.
    if (m_listedAhead.valid())
        adoptListedAhead();
    // A hit in the older slot swaps it to the front, so the two folders a run alternates between
    // are both found without a map lookup.
    auto &[newer, older] = m_recentListings;
    if (newer.listing && folderPath == newer.path)
        return *newer.listing;
    if (older.listing && folderPath == older.path) {
        std::swap(newer, older);
        return *newer.listing;
    }
    auto it = m_byFolder.find(folderPath);
    const bool added = it == m_byFolder.end();
    if (added)
        it = m_byFolder.try_emplace(std::string(folderPath)).first;
    Listing &l = it->second;
    // The path view points at the map node's key, which stays put; the slot that was older is
    // dropped.
    older = std::exchange(newer, {it->first, &l});
    // Read only when newly added: a folder that failed to read stays with read false and is not
    // read again.
    if (added)
        l = read(m_calls, it->first);
    return l;
}
