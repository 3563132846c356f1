// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <vector>

// Answers every error box that comes up while it lives, recording what the box showed.
class ErrorBoxCloser
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality;
        Qt::TextFormat format;
        QWidget *parent;
        int width;
    };

    ErrorBoxCloser()
    {
        // A zero-interval timer fires on every pass of the event loop. That includes the nested
        // loop a modal box runs, so the box is answered from inside its own exec().
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeBox(); });
        m_timer.start(0);
    }

    // Filled in the order the boxes were answered.
    std::vector<Box> boxes;

private:
    void closeBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Passes with no box showing do nothing. Only the active modal widget is looked at, and
        // only once it is visible.
        if (!box || !box->isVisible())
            return;
        // The values follow the order of Box's members, as aggregate initialisation requires.
        boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                         box->windowModality(), box->textFormat(), box->parentWidget(),
                         box->width()});
        // Clicking OK closes the box and ends its modal loop, so the code that opened it carries
        // on.
        box->button(QMessageBox::Ok)->click();
    }

    QTimer m_timer;
};
