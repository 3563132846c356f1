// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TRxSpinButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>

namespace {

// A small filled arrow centred on centre, pointing up or down.
QPolygonF arrow(QPointF centre, qreal half, bool up)
{
    // The base lies half/2 on one side of centre and the tip half/2 on the other. For half 4
    // pointing up, the base is 2 pixels below centre and the tip 2 above.
    const qreal tip = up ? -half / 2 : half / 2;
    return QPolygonF(
        {centre + QPointF(-half, -tip), centre + QPointF(half, -tip), centre + QPointF(0, tip)});
}

} // namespace

TRxSpinButton::TRxSpinButton(QWidget *parent) : QWidget(parent), m_repeatTimer(new QTimer(this))
{
    // The button never takes the focus, so a click leaves it with the edit.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    m_repeatTimer->setObjectName(QStringLiteral("repeatTimer"));
    connect(m_repeatTimer, &QTimer::timeout, this, &TRxSpinButton::repeat);
}

// On a 20×20 button, (5,5) gives 200 < 400, so Up; (15,15) gives 600, so Down. A point exactly on
// the diagonal, such as (10,10), counts as Down.
TRxSpinButton::Part TRxSpinButton::partAt(const QSizeF &size, const QPointF &pos)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h)
        return Part::None;
    // Above the line from (0, h) to (w, 0) exactly when x / w + y / h < 1.
    return pos.x() * h + pos.y() * w < w * h ? Part::Up : Part::Down;
}

void TRxSpinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    const qreal w = width();
    const qreal h = height();
    // These are the same two triangles that partAt tells apart.
    const QPolygonF upper({QPointF(0, 0), QPointF(w, 0), QPointF(0, h)});
    const QPolygonF lower({QPointF(w, 0), QPointF(w, h), QPointF(0, h)});

    painter.fillRect(rect(), palette().color(group, QPalette::Button));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(group, QPalette::Mid));
    if (m_pressed == Part::Up)
        painter.drawPolygon(upper);
    else if (m_pressed == Part::Down)
        painter.drawPolygon(lower);

    // Smoothing is turned on only after the fills, so it applies just to the diagonal and the
    // arrows.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(group, QPalette::Dark), 1));
    painter.drawLine(QPointF(0, h), QPointF(w, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(group, QPalette::ButtonText));
    // A sixth of the shorter side, at least 2: an 18×18 button gets 3.
    const qreal half = qMax<qreal>(2, qMin(w, h) / 6);
    painter.drawPolygon(arrow(QPointF(w * 0.3, h * 0.3), half, true));
    painter.drawPolygon(arrow(QPointF(w * 0.7, h * 0.7), half, false));
}

void TRxSpinButton::mousePressEvent(QMouseEvent *event)
{
    // A second press while one is held, or any non-left button, is passed on to the parent.
    if (event->button() != Qt::LeftButton || m_pressed != Part::None) {
        event->ignore();
        return;
    }
    const Part part = partAt(size(), event->position());
    if (part == Part::None)
        return;
    m_pressed = part;
    // The release may never arrive here once a modal box has taken over the input.
    window()->installEventFilter(this);
    update();
    m_repeatTimer->start(RepeatDelayMs);
    // The step comes last, so that if it opens a modal box, the filter and timer are already in
    // place to end the hold.
    step();
}

void TRxSpinButton::mouseMoveEvent(QMouseEvent *event)
{
    // Sliding off the held triangle stops the repeats but keeps it shaded until release; sliding
    // back does not restart them.
    if (m_repeatTimer->isActive() && partAt(size(), event->position()) != m_pressed)
        m_repeatTimer->stop();
}

void TRxSpinButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        stopRepeat();
}

void TRxSpinButton::hideEvent(QHideEvent *)
{
    stopRepeat();
}

void TRxSpinButton::step()
{
    // A failing step shows the error box: the window's WindowBlocked then ends the hold.
    emit stepRequested(m_pressed == Part::Up ? 1 : -1);
}

void TRxSpinButton::repeat()
{
    // A modal window taking over the input ends the hold, as a release would.
    const QWidget *modal = QApplication::activeModalWidget();
    const bool blocked = modal && modal != window();
    // A release delivered elsewhere is caught here, because the button no longer reads as down.
    if (blocked || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        stopRepeat();
        return;
    }
    // The first timeout comes after 400 ms; from then on the interval is 100 ms.
    m_repeatTimer->setInterval(RepeatIntervalMs);
    step();
}

bool TRxSpinButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked)
        stopRepeat();
    // The event still goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void TRxSpinButton::stopRepeat()
{
    // Removing a filter that is not installed does nothing, so release, hide and block may each
    // end the hold.
    window()->removeEventFilter(this);
    m_repeatTimer->stop();
    if (m_pressed != Part::None) {
        m_pressed = Part::None;
        update();
    }
}
