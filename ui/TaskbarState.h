// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Asks the window manager to leave a top-level window out of the taskbar and pagers
// (_NET_WM_STATE_SKIP_TASKBAR) while it stays a normal window: own frame, minimise button, free
// stacking. The state is dropped whenever the window is hidden, so call this each time before it
// maps again (its show event). Does nothing off X11.
void skipTaskbar(QWidget *window);

// Whether the window carries the skip-taskbar state; false off X11.
bool skipsTaskbar(QWidget *window);
