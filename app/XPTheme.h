// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Gives both windows one look whatever the desktop's theme: the Fusion style with its own light
// palette, so the navy texts stay readable, and hints that show after half a second. Call once,
// after the application object exists and before any window is created. A style named on the
// command line (-style) takes Fusion's place.
void applyXPTheme(const QString &styleName = {});
