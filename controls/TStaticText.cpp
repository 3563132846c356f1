// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TStaticText.h"

#include <QMouseEvent>

TStaticText::TStaticText(QWidget *parent) : QLabel(parent) {}

void TStaticText::click()
{
    emit clicked();
}

void TStaticText::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release away from the label, after a press on it, is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}
