// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BatchPlan.h"

#include "engine/FileSystem.h"

PlannedBatch PlanBatch(const TBatchSettings &Settings, const std::vector<std::string> &SourcePaths,
                       FileSystem &fs)
{
    const auto count = SourcePaths.size();
    PlannedBatch batch;
    batch.targets.resize(count);
    std::vector<std::string> sourceKeys(count), targetKeys(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Position k takes the counter Start + k, so the first source gets Start itself.
        batch.targets[k] =
            Settings.DestFolder +
            MakeNewFileName(Settings.Rule, Settings.Rule.Start + std::int64_t(k), SourcePaths[k]);
        sourceKeys[k] = fs.nameKey(SourcePaths[k], PathRole::Source);
    }
    // Targets are keyed in a loop of their own, after every source, as FileSystem::nameKey asks.
    for (std::size_t k = 0; k < count; ++k)
        targetKeys[k] = fs.nameKey(batch.targets[k], PathRole::Target);
    // The plan compares keys, not paths, so two spellings of one folder entry count as the same
    // name.
    batch.plan = PlanRun(sourceKeys, targetKeys, Settings.DeleteSource);
    return batch;
}
