// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QTimer;

// The diagonal up/down button of TRxSpinEdit: one square split from its lower-left to its
// upper-right corner; the upper-left triangle steps up, the lower-right one down. Holding a
// triangle repeats the step after a delay, then at a faster rate.
class TRxSpinButton : public QWidget
{
    Q_OBJECT
public:
    enum class Part { None, Up, Down };

    static constexpr int RepeatDelayMs = 400;
    static constexpr int RepeatIntervalMs = 100;

    explicit TRxSpinButton(QWidget *parent = nullptr);

    // Which triangle of a button of the given size holds the point.
    static Part partAt(const QSizeF &size, const QPointF &pos);

    Part pressedPart() const { return m_pressed; }

signals:
    // +1 for a step up, -1 for a step down.
    void stepRequested(int direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step();
    void repeat();
    void stopRepeat();

    Part m_pressed = Part::None;
    QTimer *m_repeatTimer;
};
