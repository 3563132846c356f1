// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/KeepRunInHistory.h"

#include "engine/history/RunHistory.h"
#include "engine/journal/RunRecord.h"
#include "engine/run/PosixFileSystem.h"

#include <algorithm>
#include <ctime>

namespace {

// A move that renamed its file on its volume left the file its listing found: the run needs
// no look at it. A move by a copy gave its file a new inode, which only a look tells.
bool leftByRename(const RunRecord &record, std::size_t k, PosixFileSystem &fs, FileIdentity &left)
{
    const auto &source = record.sourceIds[k];
    if (!record.deleteSource || fs.movesByCopy() > 0 || !source.exists() || source.timesKnown())
        return false;
    left = source;
    return true;
}

// A change after the run must bear a later status time than endedNs. File systems stamp
// changes by a coarse clock that may lag the precise one by a tick: once it has passed
// endedNs, no change can be stamped at or before it.
void awaitClockTick(const PosixCalls &calls, std::int64_t endedNs)
{
    for (int tries = 0; tries < 100; ++tries) {
        const auto coarse = WallClockNs(calls, CLOCK_REALTIME_COARSE);
        if (coarse == 0 || coarse > endedNs)
            return;
        const struct timespec pause
        {
            0, std::min<long>(endedNs - coarse + 1, 1000000)
        };
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

int KeepRunInHistory(const RunRecord &record, const std::vector<FileResult> &results,
                     PosixFileSystem &fs)
{
    RunHistoryRecord history;
    history.runId = record.runId;
    history.deleteSource = record.deleteSource;
    history.rule = record.rule;
    history.destFolder = record.destFolder;
    history.endedNs = WallClockNs(fs.calls());
    history.folders = record.folders;
    history.files.reserve(results.size());
    std::vector<char> done(results.size(), 0);
    for (std::size_t k = 0; k < results.size(); ++k) {
        const auto outcome = results[k].outcome;
        if (outcome != FileOutcome::Moved && outcome != FileOutcome::Copied)
            continue;
        FileIdentity left;
        if (!leftByRename(record, k, fs, left) &&
            (fs.identify(record.targets[k], left) != 0 || !left.exists()))
            continue;
        done[k] = 1;
        history.files.push_back({k, record.sources[k], {}, left});
    }
    for (const auto &u : record.unrelated) {
        if (!u.error && u.position < done.size() && done[u.position])
            history.trashed.push_back({u.position, u.entry});
    }
    if (history.empty())
        return 0;
    if (history.endedNs <= 0)
        return EINVAL;
    RunHistory kept(fs.calls(), fs.places());
    // Kept already by the try that was cut off after saving it.
    if (const int error = kept.saveOwn(history); error && error != EEXIST)
        return error;
    awaitClockTick(fs.calls(), history.endedNs);
    return 0;
}
