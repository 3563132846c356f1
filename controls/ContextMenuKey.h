// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shift+F10 opens the focused control's menu, as the Menu key does: every desktop offers both
// keys, but Qt turns only the window system's menu requests into menus, and X11 makes one of the
// Menu key alone. Installed once; the application object does it.
void installContextMenuKey();
