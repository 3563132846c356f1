// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <vector>

// Answers the message boxes that open while it lives: with the given buttons in order, then
// with No, or with OK where a box has no No (the error box); records what each box showed.
class BoxAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMap<QMessageBox::StandardButton, QString> buttonTexts;
        Qt::WindowModality modality = Qt::NonModal;
        Qt::TextFormat format = Qt::AutoText;
        const QWidget *owner = nullptr;
        int width = 0;
    };

    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {});
    ~BoxAnswerer() override;

    const std::vector<Box> &boxes() const { return m_boxes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(QMessageBox *box);

    QList<QMessageBox::StandardButton> m_answers;
    int m_shown = 0;
    std::vector<Box> m_boxes;
};
