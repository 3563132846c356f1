// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"

#include <vector>

class PosixFileSystem;
struct RunRecord;

// Keeps what an ended run did, for a later undo: each file it took to its target with the
// identity the file has there now, and the unrelated files it sent to the Trash. 0 when it is
// kept (or did nothing to take back), else why it cannot be undone.
[[nodiscard]] int KeepRunInHistory(const RunRecord &record, const std::vector<FileResult> &results,
                                   PosixFileSystem &fs);
