// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/RecordedVolumes.h"

#include "engine/journal/RunRecord.h"

#include <algorithm>
#include <unordered_map>

// Whether every folder of the run is on the volume it was on, each found by its path, its
// inode and the file system's id (or, where the volume gives none, its device number). A
// volume that came back under another device number has its files' identities moved over.
bool PlaceVolumes(RunRecord &record, const PosixCalls &calls)
{
    std::unordered_map<std::uint64_t, std::uint64_t> deviceNow;
    for (const auto &folder : record.folders) {
        const auto &was = folder.volume;
        if (!was.known())
            continue;
        const auto now = VolumeOf(calls, folder.path);
        if (!SameVolume(was, now))
            return false;
        deviceNow[was.device] = now.device;
    }
    const auto move = [&deviceNow](FileIdentity &id) {
        if (const auto it = deviceNow.find(id.device); id.exists() && it != deviceNow.end())
            id.device = it->second;
    };
    std::for_each(record.sourceIds.begin(), record.sourceIds.end(), move);
    for (auto &u : record.unrelated)
        move(u.identity);
    for (auto &copy : record.staged)
        move(copy.identity);
    return true;
}
