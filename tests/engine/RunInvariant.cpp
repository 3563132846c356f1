// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunInvariant.h"

#include "engine/plan/TempName.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

// Throws if root cannot be listed. The entry checks follow links, so a link to a file records the
// target's content.
Snapshot SnapshotOf(const std::string &root)
{
    Snapshot snapshot;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto path = entry.path().string();
        if (entry.is_directory())
            snapshot[path] = FolderMark;
        else if (entry.is_regular_file())
            snapshot[path] = ReadFile(path);
        else
            snapshot[path] = SpecialMark;
    }
    return snapshot;
}

namespace {

// Paths that fold to one spelling collapse into a single entry, and the last in map order wins.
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

// With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string baseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// A visible name that a run gives a file when it can return it neither to its own name nor
// reach its target: "name (n).ext" beside the old name.
bool isRescueNameOf(const std::string &path, const std::string &source)
{
    // For "/d/a.txt" the stem is "/d/a (" and the extension ".txt", so "/d/a (2).txt" matches. A
    // dot at the name's start or in a folder, as in "/d/.rc" or "/d.x/f", leaves no extension.
    const auto nameStart = source.rfind('/') + 1;
    auto dot = source.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = source.size();
    const auto stem = source.substr(0, dot) + " (";
    const auto extension = source.substr(dot);
    if (!path.starts_with(stem) || !path.ends_with(")" + extension))
        return false;
    // The text between the stem and ")" plus the extension; it must be one or more digits.
    const auto number = path.substr(stem.size(), path.size() - stem.size() - extension.size() - 1);
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

// A volume's own trash, where replaced unrelated files go: not part of the run's folders.
bool inTrash(const std::string &path)
{
    // Matched anywhere in the path, which covers both trash folder forms.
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
    // Position k gets number Rule.Start + k: with Start 1, the third source is numbered 3.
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
    // An empty fold acts as the identity, so paths compare as spelled.
    const NameFold fold = foldOrNone ? foldOrNone : [](const std::string &p) { return p; };
    // Trash is removed by raw path, before folding.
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
    // Counts how many listings moved each source, so a file listed twice shows 2.
    std::multiset<std::string> moves;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (succeeded(results[i]))
            successfulTargets.insert(targets[i]);
        if (results[i].outcome == FileOutcome::Moved) {
            movedSources.insert(sources[i]);
            moves.insert(sources[i]);
        }
    }
    // A move that only changed the letter case of a name may be followed by a later
    // listing of the file that moves it on.
    const auto movedOn = [&](std::size_t i) {
        // A target equal to its source after folding is a case-only rename. If another listing
        // moved the same source too, only the content count below checks it.
        return targets[i] == sources[i] && moves.count(sources[i]) > 1;
    };
    std::set<std::string> rescued;
    std::multiset<std::string> contentsAfter;
    for (const auto &[path, content] : after)
        contentsAfter.insert(content);

    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i) + ": " + sourcesRaw[i]);
        const auto old = before.find(sources[i]);
        // A source missing before the run must not be reported as moved or copied.
        if (old == before.end()) {
            EXPECT_FALSE(succeeded(results[i])) << "a file that was not there was moved";
            continue;
        }
        if (succeeded(results[i]) && !movedOn(i)) {
            const auto now = after.find(targets[i]);
            ASSERT_NE(now, after.end()) << "target missing: " << targetsRaw[i];
            EXPECT_EQ(now->second, old->second) << "target holds other content";
        } else if (!movedSources.count(sources[i])) {
            const auto rescue = std::find_if(after.begin(), after.end(), [&](const auto &entry) {
                return isRescueNameOf(entry.first, sources[i]) && entry.second == old->second;
            });
            if (rescue != after.end()) {
                rescued.insert(rescue->first);
                continue;
            }
            const auto now = after.find(sources[i]);
            ASSERT_NE(now, after.end()) << "a file that was not moved lost its name";
            EXPECT_EQ(now->second, old->second) << "a file that was not moved changed";
        }
        // Counts across all files after the run, which is why source contents must differ.
        const auto copies = contentsAfter.count(old->second);
        EXPECT_GE(copies, 1u) << "content lost";
        // In move mode, a second copy means the source survived beside its target.
        if (deleteSource) {
            EXPECT_LE(copies, 1u) << "content duplicated by a move";
        }
    }
    // An unrelated file that no trash takes moves to a visible name beside its target.
    for (const auto &target : successfulTargets) {
        const auto old = before.find(target);
        if (old == before.end() || sourceSet.count(target))
            continue;
        for (const auto &[path, content] : after) {
            if (isRescueNameOf(path, target) && content == old->second)
                rescued.insert(path);
        }
    }
    // Folders, through FolderMark, must also survive unchanged.
    for (const auto &[path, content] : before) {
        if (sourceSet.count(path) || successfulTargets.count(path))
            continue;
        const auto now = after.find(path);
        ASSERT_NE(now, after.end()) << "unrelated file removed: " << path;
        EXPECT_EQ(now->second, content) << "unrelated file changed: " << path;
    }
    // No name with the temporary prefix may survive, and every path after the run must have
    // existed before, be a successful target, or be a rescue name already accepted.
    for (const auto &[path, content] : after) {
        EXPECT_FALSE(baseName(path).starts_with(TempNamePrefix)) << "temporary left: " << path;
        EXPECT_TRUE(before.count(path) || successfulTargets.count(path) || rescued.count(path))
            << "file appeared from nowhere: " << path;
    }
}
