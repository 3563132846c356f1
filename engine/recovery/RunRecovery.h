// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/RunRecordCheck.h"
#include "engine/run/BatchRun.h"
#include "engine/system/PosixCalls.h"

#include <string>
#include <vector>

class PosixFileSystem;
struct RunRecord;
struct TrashEntry;

// What a start-up did with a run, or an undo, that was cut off.
struct RecoveredRun
{
    enum class End {
        Finished, // nothing is left for a later start
        Waiting,  // its journal stays for a later start: a volume is away, or a look failed
        Refused,  // its journal could not be read whole, or not trusted: set aside
    };

    End end = End::Finished;
    bool undo = false;   // an undo of a run, rather than a run
    bool copied = false; // a copy (an undo: of a copy), rather than a move
    std::size_t files = 0;
    std::string sourceFolder{}; // each ending in "/"; empty where the journal was refused
    std::string destFolder{};
    std::vector<std::string> stayed{};  // files that stayed where they were
    std::vector<std::string> rescued{}; // Refused: the run's hidden files, under visible names now
    int undoError = 0;                  // Finished run: why it cannot be undone, 0 when it is kept
};

// Finishes the runs that were cut off (their journals are left in the journal folder and
// nobody holds their locks): every file that is still the file the run recorded goes where
// the run meant to send it, a set-aside file reaches its target, its old name or a visible
// name beside them, partial temporaries go, and unrelated files bound for the Trash reach it.
// A run finished so is kept for an undo like any other. A journal whose run cannot be finished
// now (a volume not mounted, no rights) stays for the next start; one that cannot be read or
// trusted is set aside, and the files its run left under hidden names are brought to visible
// names. Asks and shows nothing; returns how many runs were finished, and what became of each
// in recovered where given.
int RecoverCutOffRuns(const PosixCalls &calls = PosixCalls::system(),
                      std::vector<RecoveredRun> *recovered = nullptr);

// Finishes one recorded run on fs; false when something is left for a later try.
bool RecoverRun(const RunRecord &record, PosixFileSystem &fs);
// Carries a recorded plan on from what its files are now, each step acting only on the file
// it recorded, found at its recorded place. complete is false when something is left for a
// later try.
std::vector<FileResult> ResumeRecordedRun(const RunRecord &record, PosixFileSystem &fs,
                                          bool &complete, const ProgressCallback &onProgress = {});

// Whether every folder of the record is on the volume it was on, each found by its path, its
// inode and the file system's id (or, where the volume gives none, its device number). A
// volume that came back under another device number has its files' identities moved over.
bool PlaceVolumes(RunRecord &record, const PosixCalls &calls);
// Whether entry's trash is the home trash or lies at the top of the volume that holds
// original's folder.
bool TrashAtVolumeTop(const TrashEntry &entry, const std::string &original, const PosixCalls &calls,
                      const TrashPlaces &trash);
