// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/FolderKeys.h"

#include "engine/plan/CaseFold.h"
#include "engine/run/FolderNames.h"

#include <sys/stat.h>

namespace {

std::string objectOf(const struct stat &st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

} // namespace

FolderKeys::FolderKeys(const PosixCalls &calls) : m_calls(calls) {}

std::string FolderKeys::nameKey(const std::string &path)
{
    const auto name = baseName(path);
    const Folder &f = folder(folderOf(path), name);
    std::string key = f.key;
    key += '/';
    if (f.ignoresCase)
        key += FoldCase(name);
    else
        key += name;
    return key;
}

void FolderKeys::nameKeys(const std::vector<std::string> &paths, NameKeys &keys)
{
    keys.reserve(paths.size());
    std::string_view lastFolder;
    const Folder *f = nullptr;
    for (const auto &path : paths) {
        const auto folderPath = folderOf(path);
        const auto name = baseName(path);
        // A list's paths mostly share one spelling of their folder: it is looked up once.
        if (!f || folderPath != lastFolder) {
            f = &folder(folderPath, name);
            lastFolder = folderPath;
        }
        if (f->ignoresCase)
            keys.addCopy(f->id, FoldCase(name));
        else
            keys.add(f->id, name);
    }
}

const FolderKeys::Folder &FolderKeys::folder(std::string_view path, std::string_view name)
{
    if (const auto it = m_bySpelling.find(path); it != m_bySpelling.end())
        return *it->second;
    std::string folderPath(path);
    Folder *f = identifyFolder(folderPath, name);
    m_bySpelling.emplace(std::move(folderPath), f);
    return *f;
}

// A folder is what its device and inode say. How it compares names is learnt once, from
// the first name asked for there, else from what it lists, else from a probe file. On a
// volume that ignores case, aliases of one folder may report inode numbers of their own,
// so there the folder is what its canonical spelling reaches.
FolderKeys::Folder *FolderKeys::identifyFolder(const std::string &path, std::string_view name)
{
    struct stat st;
    if (m_calls.stat(path.c_str(), &st) != 0)
        return add("?" + path, false);
    const auto object = objectOf(st);
    if (const auto it = m_byObject.find(object); it != m_byObject.end())
        return it->second;
    const auto ignoresCase = IgnoresCase(m_calls, path, name);
    Folder *f = nullptr;
    if (ignoresCase.value_or(false)) {
        const auto spelled = CanonicalSpelling(m_calls, path);
        struct stat canonical;
        if (spelled && m_calls.stat(spelled->c_str(), &canonical) == 0) {
            const auto canonicalObject = objectOf(canonical);
            const auto it = m_byObject.find(canonicalObject);
            f = it != m_byObject.end() ? it->second : add("@" + canonicalObject, true);
            m_byObject.emplace(canonicalObject, f);
        }
    }
    if (!f)
        f = add("@" + object, ignoresCase.value_or(false));
    m_byObject.emplace(object, f);
    return f;
}

FolderKeys::Folder *FolderKeys::add(std::string key, bool ignoresCase)
{
    const auto id = m_folderIds.try_emplace(key, std::uint32_t(m_folderIds.size())).first->second;
    return &m_folders.emplace_back(Folder{std::move(key), ignoresCase, id});
}
