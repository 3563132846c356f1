// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>

// Drops the user's input while a handler keeps the event loop to itself (a run), so that
// nothing clicked, typed or wheeled meanwhile acts after it: the window system holds such
// input back and would otherwise deliver it once the handler returns. A key or mouse button
// pressed meanwhile stays dropped until it is released, its repeats included.
class InputBlocker : public QObject
{
    Q_OBJECT
public:
    explicit InputBlocker(QObject *parent = nullptr);
    ~InputBlocker() override;

    // From now on input is dropped.
    void block();
    // Drops the input held back so far, then lets input through again, except the repeats
    // and releases of keys and buttons pressed while blocked.
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool dropWhileBlocking(QEvent *event);
    bool dropHeldInput(QEvent *event);
    void watch(bool on);

    bool m_blocking = false;
    bool m_watching = false;
    QSet<int> m_heldKeys;
    int m_heldButtons = 0;
};
