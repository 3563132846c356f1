// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"

#include <string>
#include <vector>

// A run's outcomes in short: M moved, C copied, S skipped, F failed, L left in place.
inline char OutcomeCode(FileOutcome outcome)
{
    switch (outcome) {
    case FileOutcome::Moved:
        return 'M';
    case FileOutcome::Copied:
        return 'C';
    case FileOutcome::Skipped:
        return 'S';
    case FileOutcome::Failed:
        return 'F';
    case FileOutcome::LeftInPlace:
        return 'L';
    }
    return '?';
}

inline std::string OutcomeCodes(const std::vector<FileResult> &results)
{
    std::string text;
    for (const auto &result : results)
        text += OutcomeCode(result.outcome);
    return text;
}
