#include "RunOnDisk.h"

#include "TempFolder.h"
#include "engine/FileSystem.h"

namespace {

Snapshot snapshotOf(const std::vector<std::string> &roots)
{
    Snapshot all;
    for (const auto &root : roots)
        all.merge(SnapshotOf(root));
    return all;
}

} // namespace

std::vector<FileResult> DiskRun::run(FileSystem *fs) const
{
    const auto before = snapshotOf(roots);
    const auto results = fs ? RunBatch(settings, sources, *fs) : RunBatch(settings, sources);
    ExpectRunInvariant(before, snapshotOf(roots), sources, TargetsOf(settings, sources),
                       settings.DeleteSource, results, fold);
    return results;
}

std::string OutcomeCodes(const std::vector<FileResult> &results)
{
    std::string text;
    for (const auto &r : results)
        text += "MCSFL"[int(r.outcome)];
    return text;
}
