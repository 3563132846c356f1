// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A static text that reports a click of the left mouse button, as the help window's links do.
class TStaticText : public QLabel
{
    Q_OBJECT
public:
    explicit TStaticText(QWidget *parent = nullptr);

    // What a click does (a screen reader presses the link this way).
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
