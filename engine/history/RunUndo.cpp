// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/history/RunUndo.h"

std::optional<UndoOffer> NewestUndo()
{
    return std::nullopt;
}

UndoReport UndoNewestRun(const ProgressCallback &)
{
    return {};
}
