// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/RecoveredRun.h"
#include "engine/system/EnginePlaces.h"
#include "engine/system/PosixCalls.h"

#include <string>
#include <vector>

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
                      std::vector<RecoveredRun> *recovered = nullptr,
                      const EnginePlaces &places = EnginePlaces::current());
