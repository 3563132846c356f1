// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/history/HistoryRecord.h"
#include "engine/system/EnginePlaces.h"
#include "engine/system/FolderHandle.h"
#include "engine/system/PosixCalls.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The history's folder in the state folder.
inline constexpr const char *HistoryFolderName = "history";

// The most records kept: a save drops the oldest beyond it.
inline constexpr std::size_t MaxHistoryRecords = 20;

// The records of the runs that ended, newest last, one file each
// (<sequence>-<run id>.history, the sequence zero-padded so that names sort by age), written
// like a journal: whole under a hidden name, flushed, and only then given their name. A file
// that is not a whole, sound record is renamed aside (".refused") for a person, never undone.
// Every call returns 0 or an errno and throws nothing.
class RunHistory
{
public:
    // The history in places' state folder, its Trash entries checked against places' trashes.
    RunHistory(const PosixCalls &calls, const EnginePlaces &places);

    // Keeps record as the newest, making the folder (0700) where it is missing, then drops
    // the oldest beyond MaxHistoryRecords (an error there is left to the next save). A record
    // with nothing to undo is not kept; one that its check refuses is not written (EINVAL).
    [[nodiscard]] int save(const RunHistoryRecord &record);
    // The same without the check, for a record made here from a run that just ended; its
    // targets may be left out, as its text never holds them. Every reader checks it whole.
    [[nodiscard]] int saveOwn(const RunHistoryRecord &record);
    // The newest record that is whole and sound; older ones are tried past those set aside.
    // ENOENT when there is none.
    [[nodiscard]] int newest(RunHistoryRecord &record);
    // Removes what a save of runId's record cut off left under its hidden name.
    void discardPartial(const std::string &runId);
    // Replaces the record kept of record's run with record, as whole as a save; ENOENT when
    // none is kept.
    [[nodiscard]] int update(const RunHistoryRecord &record);
    // Removes the record of record's run, as after its undo; ENOENT when it is not kept.
    [[nodiscard]] int drop(const RunHistoryRecord &record);
    // The records kept, by their names alone: cheap enough to ask before every menu shows.
    // A record counted here may still be refused when read; a folder that cannot be read
    // holds none.
    std::size_t count() const;
    bool empty() const { return count() == 0; }

private:
    struct Entry
    {
        std::uint64_t sequence = 0;
        std::string name;
        std::string runId;
    };
    // The folder, opened as the state folder's own; made where asked.
    int openFolder(bool make, FileHandle &folder) const;
    std::vector<Entry> entries(int folder) const; // oldest first
    std::vector<Entry> entries() const;
    int write(int folder, const RunHistoryRecord &record, const std::string &name,
              bool replaces = false);
    int read(int folder, const Entry &entry, RunHistoryRecord &record);
    void trim(int folder);

    PosixCalls m_calls;
    TrashPlaces m_trash;
    std::string m_stateFolder;
};
