// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Held while the application object is built. Qt aborts the process when no platform plugin
// can start (no display to connect to, a platform that does not exist); under this guard Qt's
// own messages still say why, and the process ends with exit code 1 instead of a crash.
class DisplayCheck
{
public:
    DisplayCheck();
    ~DisplayCheck();
    Q_DISABLE_COPY_MOVE(DisplayCheck)
};
