// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/undo/UndoIdentities.h"

#include "engine/history/HistoryRecord.h"
#include "engine/journal/RecordedVolumes.h"
#include "engine/journal/RunRecord.h"
#include "engine/run/PosixFileSystem.h"

#include <sys/stat.h>
#include <unordered_map>

namespace {

std::int64_t changeTimeNs(const struct stat &st)
{
    return std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Whether the file at file's target is the one the run left (id: as recorded, its device as
// the volume numbers it now), and then its identity whole. A file the run knew by its inode
// alone is the one it left while its status has not changed since the run ended.
bool stillLeft(const HistoryFile &file, const FileIdentity &id, std::int64_t endedNs,
               bool trustInodes, PosixFileSystem &fs, FileIdentity &whole)
{
    // A link at the target is followed only where the run looked through it itself.
    const auto look = id.timesKnown() ? fs.calls().stat : fs.calls().lstat;
    struct stat st;
    if (look(file.target.c_str(), &st) != 0 || (!id.timesKnown() && !S_ISREG(st.st_mode)))
        return false;
    const auto now = IdentityOf(st);
    if (id.timesKnown()) {
        whole = file.left;
        return SameFile(now, id, now.device != id.device || trustInodes);
    }
    whole = {file.left.device, file.left.inode, now.size, now.mtimeNs};
    return now.device == id.device && now.inode == id.inode && changeTimeNs(st) <= endedNs;
}

} // namespace

std::vector<const HistoryFile *> TrashedFiles(const RunHistoryRecord &history)
{
    std::vector<const HistoryFile *> files(history.trashed.size(), nullptr);
    if (files.empty())
        return files;
    std::unordered_map<std::size_t, std::size_t> slot;
    slot.reserve(files.size());
    for (std::size_t t = 0; t < files.size(); ++t)
        slot.emplace(history.trashed[t].position, t);
    for (const auto &file : history.files) {
        if (const auto it = slot.find(file.position); it != slot.end())
            files[it->second] = &file;
    }
    return files;
}

bool RunInPlace(const RunHistoryRecord &history, PosixFileSystem &fs)
{
    RunRecord volumes;
    volumes.folders = history.folders;
    if (!PlaceVolumes(volumes, fs.calls()))
        return false;
    const auto trash = fs.trash().places();
    const auto files = TrashedFiles(history);
    for (std::size_t t = 0; t < files.size(); ++t) {
        if (!files[t] ||
            !TrashAtVolumeTop(history.trashed[t].entry, files[t]->target, fs.calls(), trash))
            return false;
    }
    return true;
}

void PlaceIdentities(RunHistoryRecord &history, PosixFileSystem &fs)
{
    RunRecord moved;
    moved.folders = history.folders;
    for (const auto &file : history.files)
        moved.sourceIds.push_back(file.left);
    (void)PlaceVolumes(moved, fs.calls());
    for (std::size_t k = 0; k < history.files.size(); ++k)
        history.files[k].left = moved.sourceIds[k];
}

std::optional<UndoReport> FirmIdentities(RunHistoryRecord &history, PosixFileSystem &fs)
{
    RunRecord placed;
    placed.folders = history.folders;
    for (const auto &file : history.files)
        placed.sourceIds.push_back(file.left);
    if (!PlaceVolumes(placed, fs.calls()))
        return std::nullopt;
    // Every target lies in the destination.
    const bool trustInodes = fs.keepsInodes(history.destFolder + ".");
    std::unordered_map<std::size_t, std::size_t> trashedAt;
    trashedAt.reserve(history.trashed.size());
    for (std::size_t t = 0; t < history.trashed.size(); ++t)
        trashedAt.emplace(history.trashed[t].position, t);
    std::vector<char> keepTrashed(history.trashed.size(), 0);
    UndoReport staying;
    std::vector<HistoryFile> files;
    files.reserve(history.files.size());
    for (std::size_t k = 0; k < history.files.size(); ++k) {
        auto &file = history.files[k];
        const auto trashed = trashedAt.find(file.position);
        FileIdentity whole;
        if (!stillLeft(file, placed.sourceIds[k], history.endedNs, trustInodes, fs, whole)) {
            // The run's file keeps the name of the file it replaced.
            if (trashed != trashedAt.end())
                staying.notRestored.push_back({file.target, EEXIST});
            staying.stayed.push_back(std::move(file.target));
            continue;
        }
        if (trashed != trashedAt.end())
            keepTrashed[trashed->second] = 1;
        file.left = whole;
        files.push_back(std::move(file));
    }
    history.files = std::move(files);
    std::vector<HistoryTrashEntry> trashed;
    for (std::size_t t = 0; t < keepTrashed.size(); ++t) {
        if (keepTrashed[t])
            trashed.push_back(std::move(history.trashed[t]));
    }
    history.trashed = std::move(trashed);
    return staying;
}
