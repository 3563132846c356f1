// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

inline constexpr const char *CannotOpenDisplayMessage = "quillory: cannot open display\n";

// Held while the application object is built. Qt aborts the process when no platform plugin
// can start, as with no display to connect to; under this guard that fatal message becomes
// the one line CannotOpenDisplayMessage on stderr and exit code 1, and the warnings that led
// up to it are dropped. When start-up succeeds, the held-back messages go out as usual.
class DisplayCheck
{
public:
    DisplayCheck();
    ~DisplayCheck();
    Q_DISABLE_COPY_MOVE(DisplayCheck)
};
