// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <string>

class PosixFileSystem;
struct RunRecord;

// Finishes the runs that were cut off (their journals are left in the journal folder and
// nobody holds their locks): every file that is still the file the run recorded goes where
// the run meant to send it, a set-aside file reaches its target, its old name or a visible
// name beside them, partial temporaries go, and unrelated files bound for the Trash reach it.
// A journal whose run cannot be finished now (a volume not mounted, no rights) stays for the
// next start. Asks and shows nothing; returns how many runs were finished.
int RecoverCutOffRuns(const PosixCalls &calls = PosixCalls::system());

// Finishes one recorded run on fs; false when something is left for a later try.
bool RecoverRun(const RunRecord &record, PosixFileSystem &fs);
