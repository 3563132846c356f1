// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>

// Tests and benchmarks draw off screen unless QT_QPA_PLATFORM names another platform: the
// one place that decides it, before the application object reads it.
inline void useOffscreenUnlessTold()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
