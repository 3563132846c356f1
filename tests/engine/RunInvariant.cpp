// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunInvariant.h"

#include "engine/TempName.h"

#include <gtest/gtest.h>
#include <set>

namespace {

Snapshot folded(const Snapshot &snapshot, const NameFold &fold)
{
    Snapshot out;
    for (const auto &[path, content] : snapshot)
        out[fold(path)] = content;
    return out;
}

bool succeeded(const FileResult &result)
{
    return result.outcome == FileOutcome::Moved || result.outcome == FileOutcome::Copied;
}

std::string baseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// A volume's own trash, where replaced unrelated files go: not part of the run's folders.
bool inTrash(const std::string &path)
{
    return path.find("/.Trash-") != std::string::npos || path.find("/.Trash/") != std::string::npos;
}

Snapshot withoutTrash(const Snapshot &snapshot)
{
    Snapshot out;
    for (const auto &[path, content] : snapshot) {
        if (!inTrash(path))
            out.emplace(path, content);
    }
    return out;
}

} // namespace

std::vector<std::string> TargetsOf(const TBatchSettings &settings,
                                   const std::vector<std::string> &sources)
{
    std::vector<std::string> targets;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        targets.push_back(
            settings.DestFolder +
            MakeNewFileName(settings.Rule, settings.Rule.Start + std::int64_t(k), sources[k]));
    }
    return targets;
}

void ExpectRunInvariant(const Snapshot &beforeRaw, const Snapshot &afterRaw,
                        const std::vector<std::string> &sourcesRaw,
                        const std::vector<std::string> &targetsRaw, bool deleteSource,
                        const std::vector<FileResult> &results, const NameFold &foldOrNone)
{
    const NameFold fold = foldOrNone ? foldOrNone : [](const std::string &p) { return p; };
    const auto before = folded(withoutTrash(beforeRaw), fold);
    const auto after = folded(withoutTrash(afterRaw), fold);
    std::vector<std::string> sources, targets;
    for (const auto &s : sourcesRaw)
        sources.push_back(fold(s));
    for (const auto &t : targetsRaw)
        targets.push_back(fold(t));
    ASSERT_EQ(results.size(), sources.size());

    std::set<std::string> sourceSet(sources.begin(), sources.end());
    std::set<std::string> movedSources, successfulTargets;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (succeeded(results[i]))
            successfulTargets.insert(targets[i]);
        if (results[i].outcome == FileOutcome::Moved)
            movedSources.insert(sources[i]);
    }
    std::multiset<std::string> contentsAfter;
    for (const auto &[path, content] : after)
        contentsAfter.insert(content);

    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i) + ": " + sourcesRaw[i]);
        const auto old = before.find(sources[i]);
        if (old == before.end()) {
            EXPECT_FALSE(succeeded(results[i])) << "a file that was not there was moved";
            continue;
        }
        if (succeeded(results[i])) {
            const auto now = after.find(targets[i]);
            ASSERT_NE(now, after.end()) << "target missing: " << targetsRaw[i];
            EXPECT_EQ(now->second, old->second) << "target holds other content";
        } else if (!movedSources.count(sources[i])) {
            const auto now = after.find(sources[i]);
            ASSERT_NE(now, after.end()) << "a file that was not moved lost its name";
            EXPECT_EQ(now->second, old->second) << "a file that was not moved changed";
        }
        const auto copies = contentsAfter.count(old->second);
        EXPECT_GE(copies, 1u) << "content lost";
        if (deleteSource) {
            EXPECT_LE(copies, 1u) << "content duplicated by a move";
        }
    }
    for (const auto &[path, content] : before) {
        if (sourceSet.count(path) || successfulTargets.count(path))
            continue;
        const auto now = after.find(path);
        ASSERT_NE(now, after.end()) << "unrelated file removed: " << path;
        EXPECT_EQ(now->second, content) << "unrelated file changed: " << path;
    }
    for (const auto &[path, content] : after) {
        EXPECT_FALSE(baseName(path).starts_with(TempNamePrefix)) << "temporary left: " << path;
        EXPECT_TRUE(before.count(path) || successfulTargets.count(path))
            << "file appeared from nowhere: " << path;
    }
}
