// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/BatchRecord.h"

#include "core/Path.h"
#include "engine/plan/TempName.h"
#include "engine/run/FileSystem.h"

#include <algorithm>
#include <utility>

namespace {

// Every folder that holds a source or a target, in the order they first appear.
std::vector<RecordedFolder> foldersOf(const RunRecord &record)
{
    // Folders are compared as folderPrefix spells them; a plain linear search keeps first-seen
    // order.
    std::vector<RecordedFolder> folders;
    const auto note = [&folders](std::string_view path) {
        const auto folder = folderPrefix(path);
        // The common case, a path in the same folder as the one before, skips the search.
        if (!folders.empty() && folders.back().path == folder)
            return;
        if (std::none_of(folders.begin(), folders.end(),
                         [&](const RecordedFolder &f) { return f.path == folder; }))
            folders.push_back({std::string(folder), {}});
    };
    // Source and target of each position are noted in turn, so the order is position 0's source
    // folder, its target folder, then position 1's, and so on.
    for (std::size_t i = 0; i < record.sources.size(); ++i) {
        note(record.sources[i]);
        note(record.targets[i]);
    }
    return folders;
}

} // namespace

namespace {

// Each target is built in one reused buffer and copied out at its own size: a hundred
// thousand names cost one allocation each.
std::vector<std::string> targetsOf(const TBatchSettings &Settings,
                                   const std::vector<std::string> &SourcePaths)
{
    // The width is found once for the whole list, so every name pads its number alike.
    const auto width = NumberWidth(Settings.Rule);
    std::vector<std::string> targets(SourcePaths.size());
    std::string target;
    // Position k takes number Start + k: with Start 1, positions 0, 1, 2 get 1, 2, 3.
    for (std::size_t k = 0; k < targets.size(); ++k) {
        target = Settings.DestFolder;
        AppendNewFileName(target, Settings.Rule, Settings.Rule.Start + std::int64_t(k),
                          SourcePaths[k], width);
        // The copy is sized to the name, while the buffer keeps its capacity for the next one.
        targets[k] = target;
    }
    return targets;
}

} // namespace

// Target keys can only be taken once the targets are built; both key lists then feed one plan.
PlannedBatch PlanBatch(const TBatchSettings &Settings, const std::vector<std::string> &SourcePaths,
                       FileSystem &fs)
{
    PlannedBatch batch;
    NameKeys sourceKeys, targetKeys;
    fs.nameKeys(SourcePaths, PathRole::Source, sourceKeys);
    batch.targets = targetsOf(Settings, SourcePaths);
    fs.nameKeys(batch.targets, PathRole::Target, targetKeys);
    batch.plan = PlanRun(sourceKeys, targetKeys, Settings.DeleteSource);
    return batch;
}

// The destination folder comes first, then each source folder not seen yet.
std::vector<std::string> RunFolders(const TBatchSettings &Settings,
                                    const std::vector<std::string> &SourcePaths)
{
    std::vector<std::string> folders{Settings.DestFolder};
    for (const auto &source : SourcePaths) {
        const auto folder = folderOf(source);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    }
    return folders;
}

RunRecord RecordBatch(const TBatchSettings &Settings, std::vector<std::string> SourcePaths,
                      FileSystem &fs)
{
    // Planned before SourcePaths is moved into the record below, as PlanBatch reads it by
    // reference.
    auto batch = PlanBatch(Settings, SourcePaths, fs);
    RunRecord record;
    record.runId = MakeRunId();
    record.deleteSource = Settings.DeleteSource;
    record.rule = Settings.Rule;
    record.destFolder = Settings.DestFolder;
    record.sources = std::move(SourcePaths);
    record.targets = std::move(batch.targets);
    record.plan = std::move(batch.plan);
    // Needs the sources and targets already in the record.
    record.folders = foldersOf(record);
    const int identified =
        fs.identifySources(record.sources, record.targets, record.deleteSource, record.sourceIds);
    // A folder at a source's name is no file of the list: its position is skipped.
    for (auto &id : record.sourceIds) {
        if (id.folder)
            id = {};
    }
    // Without identities no unrelated files are looked for: the record goes out as it stands.
    if (identified == ENOSYS)
        return record;
    // Only unguarded transfers: a guarded target bears a listed source, so what stands at any
    // other target is no file of the list.
    for (const auto &step : record.plan.steps) {
        if (step.kind != RunStepKind::Transfer || step.guard != NoGuard)
            continue;
        UnrelatedFile unrelated;
        unrelated.position = step.index;
        // A target that cannot exist or cannot be identified has nothing to send to the Trash.
        if (!fs.mayExist(record.targets[step.index]) ||
            fs.identify(record.targets[step.index], unrelated.identity) != 0)
            continue;
        // Another link of a moved file is no unrelated file: only the source's name goes.
        const auto &source = record.sourceIds[step.index];
        // Same device and inode means the target is another link of the source being moved.
        if (record.deleteSource && source.exists() && source.device == unrelated.identity.device &&
            source.inode == unrelated.identity.inode)
            continue;
        // The entry is recorded even when the proposal fails, with its error kept beside it.
        unrelated.error = fs.proposeTrash(record.targets[step.index], unrelated.entry);
        record.unrelated.push_back(std::move(unrelated));
    }
    return record;
}
