// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// What a screen reader needs of the stand-in controls that Qt does not know: the spin edit as a
// spin button with its value, limits and steps, a static text that reports clicks as a link that
// can be pressed, the drive picker by its own name, and a window made of a plain widget as a
// window. Installed once; the application object does it before any window exists.
void installAccessibleControls();

// Names label as a label of control besides the one that names control as its buddy: one label
// can caption two controls.
void setAccessibleLabel(QWidget *control, QWidget *label);
