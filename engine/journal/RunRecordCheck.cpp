// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/RunRecordCheck.h"

#include "core/Path.h"
#include "engine/journal/RunRecord.h"
#include "engine/trash/TrashInfo.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Every source is held to the first source's folder, so all sources must share that one folder.
std::string_view sourcesFault(const RunRecord &record)
{
    const auto folder = folderPrefix(record.sources.front());
    for (const auto &source : record.sources) {
        if (const auto why = SourceFault(folder, source); !why.empty())
            return why;
    }
    return {};
}

std::string_view targetsFault(const RunRecord &record)
{
    // Position k is named with number Start + k, worked in 64 bits: with Start 2147483647,
    // position 1 gets 2147483648 without overflow.
    for (std::size_t k = 0; k < record.targets.size(); ++k) {
        const auto why =
            TargetFault(record.rule, record.destFolder, record.rule.Start + std::int64_t(k),
                        record.sources[k], record.targets[k]);
        if (!why.empty())
            return why;
    }
    return {};
}

std::string_view unrelatedFault(const RunRecord &record, const TrashPlaces &trash)
{
    // The (device, inode) of each source found before the run, sorted for binary search; filled
    // only when sources are deleted and some unrelated file is recorded, so otherwise no unrelated
    // file can match a source.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> moved;
    if (record.deleteSource && !record.unrelated.empty()) {
        for (const auto &id : record.sourceIds) {
            if (id.exists())
                moved.emplace_back(id.device, id.inode);
        }
        std::sort(moved.begin(), moved.end());
    }
    for (const auto &u : record.unrelated) {
        if (!u.identity.exists())
            return "an unrelated file with no identity";
        // A moved file's other link at a target is never recorded as unrelated.
        if (std::binary_search(moved.begin(), moved.end(),
                               std::pair(u.identity.device, u.identity.inode)))
            return "an unrelated file that is a source";
        // With no error the entry must lie under one of the trash places; with an error it must be
        // the empty entry, as no trash takes that file.
        if (u.error == 0 && !TrashTopdir(u.entry, trash))
            return "a Trash entry outside a trash";
        if (u.error != 0 && !(u.entry == TrashEntry{}))
            return "a Trash entry for a file that no trash takes";
    }
    return {};
}

std::string_view foldersFault(const RunRecord &record)
{
    // The folder part of each source and target; a recorded folder outside this set fails, while a
    // folder here with no recorded entry is not checked.
    std::set<std::string_view> named;
    for (std::size_t i = 0; i < record.sources.size(); ++i) {
        named.insert(folderPrefix(record.sources[i]));
        named.insert(folderPrefix(record.targets[i]));
    }
    for (const auto &folder : record.folders) {
        if (!named.count(folder.path))
            return "a folder that no source or target is in";
    }
    return {};
}

} // namespace

std::string_view SourceFault(std::string_view folder, std::string_view source)
{
    if (!isNormalFolderPrefix(folder))
        return "a source folder that is not absolute and plain";
    // A source passes only when its folder part equals folder exactly and its last part is one
    // name: with folder "/a/", "/a/x.jpg" passes, "/a/b/x.jpg" has another folder part.
    if (folderPrefix(source) != folder || !isSingleName(baseName(source)))
        return "a source outside the source folder";
    return {};
}

std::string_view TargetFault(const TNameRule &rule, std::string_view destFolder,
                             std::int64_t number, const std::string &source,
                             std::string_view target)
{
    if (!isNormalFolderPrefix(destFolder))
        return "a destination that is not absolute and plain";
    if (!isSingleName(baseName(target)))
        return "a target that is not a name";
    const auto name = MakeNewFileName(rule, number, source);
    // A prefix that holds a slash would lead the name out of the destination.
    if (folderPrefix(target) != destFolder || target.size() != destFolder.size() + name.size() ||
        !target.starts_with(destFolder) || !target.ends_with(name))
        return "a target that the settings do not name";
    return {};
}

bool IsRunId(std::string_view id)
{
    // Exactly sixteen bytes, each 0-9 or a-f; upper-case digits or any other length are refused.
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string_view RunRecordFault(const RunRecord &record, const TrashPlaces &trash)
{
    if (!IsRunId(record.runId))
        return "a run id of another form";
    // This must come before sourcesFault, which reads the first source.
    if (record.sources.empty())
        return "a run without positions";
    for (const auto &id : record.sourceIds) {
        // A size below -1, or an identity that exists yet has inode 0, is refused.
        if (id.size < -1 || (id.inode == 0 && id.exists()))
            return "a source identity that no file has";
    }
    // The checks run in turn and the first fault found is returned; unrelatedFault, the one that
    // needs the trash places, comes last.
    for (const auto fault : {sourcesFault, targetsFault, foldersFault}) {
        if (const auto why = fault(record); !why.empty())
            return why;
    }
    return unrelatedFault(record, trash);
}
