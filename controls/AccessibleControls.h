// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

class QAbstractItemView;
class QLabel;

// What a screen reader needs of the stand-in controls that Qt does not know: the spin edit as a
// spin button with its value, limits and steps, a static text that reports clicks as a link that
// can be pressed, the drive picker by its own name, a window made of a plain widget as a
// window, and a caption as the label of every control it captions. Installed once; the
// application object does it before any window exists.
void installAccessibleControls();

// Names label as a label of control besides the one that names control as its buddy: one label
// can caption two controls, and it tells a screen reader of both. Called before the window
// first shows.
void setAccessibleLabel(QWidget *control, QLabel *label);

// When view takes the focus, its current item is reported as focused after it, as Qt's views
// do when the current item moves: a screen reader entering the list hears where it stands.
void announceCurrentItemOnFocus(QAbstractItemView *view);
