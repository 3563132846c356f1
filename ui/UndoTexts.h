// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/history/RunUndo.h"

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

// The question asked before an undo.
QString undoQuestion(const UndoOffer &offer);

// The report of an undo that left files: how many of how many, then the first names, one a
// line. Empty when every file went back.
QString undoStayedText(const UndoReport &report);
