// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunOnDisk.h"

#include "RunInvariant.h"
#include "engine/run/PosixFileSystem.h"
#include "support/TempFolder.h"

namespace {

// Snapshots of all roots are merged into one. MakeDiskRun lists the destination only when it
// differs from the source folder.
Snapshot snapshotOf(const std::vector<std::string> &roots)
{
    Snapshot all;
    for (const auto &root : roots)
        all.merge(SnapshotOf(root));
    return all;
}

} // namespace

std::vector<FileResult> DiskRun::run(PosixFileSystem *fs) const
{
    // The before snapshot must be taken before the run, and settle must run before the after
    // snapshot, so that the check sees the folders as the run left them.
    const auto before = snapshotOf(roots);
    const auto results = fs ? RunBatch(settings, sources, *fs) : RunBatch(settings, sources);
    if (settle)
        settle();
    ExpectRunInvariant(before, snapshotOf(roots), sources, TargetsOf(settings, sources),
                       settings.DeleteSource, results, fold);
    return results;
}

Files FilesIn(const std::string &root)
{
    Files files;
    // Cutting root's length plus one removes the separating slash, so "/t/photos/1" under root
    // "/t/photos" becomes "1".
    for (const auto &[path, content] : SnapshotOf(root))
        files[path.substr(root.size() + 1)] = content;
    return files;
}

DiskRun MakeDiskRun(const std::string &sourceFolder, const std::vector<std::string> &names,
                    const std::string &destination, bool deleteSource, std::int32_t start,
                    const std::string &prefix)
{
    DiskRun run;
    run.settings.Rule.Prefix = prefix;
    run.settings.Rule.Start = start;
    run.settings.Rule.Count = std::int32_t(names.size());
    // The destination gets a trailing slash here, so callers pass it without one.
    run.settings.DestFolder = destination + "/";
    run.settings.DeleteSource = deleteSource;
    for (const auto &name : names)
        run.sources.push_back(sourceFolder + "/" + name);
    run.roots = {sourceFolder};
    if (destination != sourceFolder)
        run.roots.push_back(destination);
    return run;
}
