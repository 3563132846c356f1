// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"

#include <vector>

class PosixFileSystem;
struct RunRecord;

// Carries a recorded plan on from what its files are now, each step acting only on the file
// it recorded, found at its recorded place. complete is false when something is left for a
// later try.
std::vector<FileResult> ResumeRecordedRun(const RunRecord &record, PosixFileSystem &fs,
                                          bool &complete, const ProgressCallback &onProgress = {});
