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

// Finishes the runs that were cut off (their journals are left in the journal folder and
// nobody holds their locks): every file that is still the file the run recorded goes where
// the run meant to send it, a set-aside file reaches its target, its old name or a visible
// name beside them, partial temporaries go, and unrelated files bound for the Trash reach it.
// A journal whose run cannot be finished now (a volume not mounted, no rights) stays for the
// next start. Asks and shows nothing; returns how many runs were finished.
int RecoverCutOffRuns(const PosixCalls &calls = PosixCalls::system());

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
