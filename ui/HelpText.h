// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The help window's fixed texts.
QStringList usageTextLines();
QString usageText();  // the lines joined by "\n"
QString headerText(); // three empty lines, then the author's town and the date
