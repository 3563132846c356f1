// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoxAnswerer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>

// Installed on the application object, the filter sees the events of every object in the GUI
// thread, so any message box that opens while this lives is caught, whichever window owns it.
BoxAnswerer::BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
{
    qApp->installEventFilter(this);
}

BoxAnswerer::~BoxAnswerer()
{
    qApp->removeEventFilter(this);
}

bool BoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QMessageBox *>(watched);
    // Only a message box's Show event matters. Every event passes on unchanged, since the filter
    // returns false in all cases.
    if (!box || event->type() != QEvent::Show)
        return false;
    // Once the box has finished showing itself: its size is then the one the user sees.
    const QPointer<QMessageBox> shown = box;
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            if (shown)
                answer(shown);
        },
        Qt::QueuedConnection);
    return false;
}

void BoxAnswerer::answer(QMessageBox *box)
{
    Box seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->standardButton(box->defaultButton());
    for (QAbstractButton *button : box->buttons())
        seen.buttonTexts.insert(box->standardButton(button), button->text());
    seen.modality = box->windowModality();
    seen.format = box->textFormat();
    seen.owner = box->parentWidget();
    seen.width = box->width();
    m_boxes.push_back(seen);

    // Answers are used in the order the boxes show up. Once m_answers runs out, value() gives the
    // fallback: No where the box has it, else OK. For example, with answers {Yes}, the first box
    // gets Yes and a later Yes/No box gets No. A box without the chosen button is rejected
    // instead.
    const auto fallback = box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    if (QAbstractButton *button = box->button(m_answers.value(m_shown++, fallback)))
        button->click();
    else
        box->reject();
}
