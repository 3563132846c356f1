// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// The colours the windows are painted in.
namespace VclColor {
inline const QColor Navy(0, 0, 128);
inline const QColor Teal(0, 128, 128);
inline const QColor Yellow(255, 255, 0);
inline const QColor Aqua(0, 255, 255);
inline const QColor Lime(0, 255, 0);
} // namespace VclColor

// The colours of the windows' controls, whatever the desktop's palette: a dark desktop theme
// must not leave navy text on a dark face. Disabled text is grey.
QPalette classicPalette();

// A font by the family the windows were drawn with, at a pixel height, so the fixed pixel
// layout holds; families missing here are substituted by a DejaVu face that has Cyrillic.
QFont vclFont(const QString &family, int pixelSize);

// "MS Sans Serif" at 11 pixels: the main window's font.
QFont windowFont();
// "MS Sans Serif" at 13 pixels, bold: the main window's push buttons.
QFont buttonFont();

// A caption whose lines are separated by CR, LF or CR LF, with "\n" between its lines.
QString captionText(const QString &text);

// The font, its letters set just close enough together that text fits in width pixels; the
// font itself when the text fits already.
QFont fittedFont(const QFont &font, const QString &text, int width);

class QWidget;
// Places a top-level window in the middle of its screen's available area, frame included.
// The frame is only known once the window manager has framed the window, so the window is
// placed again when it first shows with a frame; later it stays where the user leaves it.
void centerOnDesktop(QWidget *window);
