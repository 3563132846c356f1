// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
