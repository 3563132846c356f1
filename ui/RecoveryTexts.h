// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/recovery/RunRecovery.h"

#include <QString>
#include <vector>

// What the start told of the runs and undos it found cut off: a paragraph each, what became of
// it and where; empty when there were none.
QString recoveryText(const std::vector<RecoveredRun> &runs);
