// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/undo/RunUndo.h"

#include <QString>
#include <optional>

// At most this many names of the files an undo left follow its report.
inline constexpr int StayedNamesShown = 5;

// The file lists' menu item: what the newest run did, greyed when there is no run to take back.
struct UndoItem
{
    QString text;
    bool enabled = false;
};

UndoItem undoItem(const std::optional<UndoOffer> &offer);

// The question asked before an undo: what it takes back, from which folder to which, and when
// the run ended (as the desktop shows times).
QString undoQuestion(const UndoOffer &offer);

// The report of an undo that left files: how many of how many and why, then the first names,
// one a line. Empty when every file went back.
QString undoStayedText(const UndoReport &report);

// Said after a run that cannot be kept for an undo; error is why.
QString runNotKeptText(bool copied, int error);

// A folder as the texts show it: its path without the closing "/", names made visible.
QString shownFolder(const std::string &folder);
// The first names of paths, one a line after a line break each.
QString shownNames(const std::vector<std::string> &paths);
