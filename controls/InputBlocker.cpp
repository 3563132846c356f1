// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/InputBlocker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The longest the held-back input is dropped for at the end of a block (ms); more that keeps
// coming is the user still typing into the finished run, and goes the same way.
constexpr int FlushTime = 200;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

InputBlocker::InputBlocker(QObject *parent) : QObject(parent) {}

InputBlocker::~InputBlocker()
{
    watch(false);
}

void InputBlocker::block()
{
    m_blocking = true;
    watch(true);
}

void InputBlocker::release()
{
    if (!m_blocking)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, FlushTime);
    m_blocking = false;
    watch(!m_heldKeys.isEmpty() || m_heldButtons != 0);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    const bool drop = m_blocking ? dropWhileBlocking(event) : dropHeldInput(event);
    if (!m_blocking && m_heldKeys.isEmpty() && m_heldButtons == 0)
        watch(false);
    return drop;
}

bool InputBlocker::dropWhileBlocking(QEvent *event)
{
    if (!isUserInput(event->type()))
        return false;
    if (event->type() == QEvent::KeyPress)
        m_heldKeys.insert(static_cast<QKeyEvent *>(event)->key());
    else if (event->type() == QEvent::KeyRelease &&
             !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        m_heldKeys.remove(static_cast<QKeyEvent *>(event)->key());
    else if (event->type() == QEvent::MouseButtonPress)
        m_heldButtons |= static_cast<QMouseEvent *>(event)->button();
    else if (event->type() == QEvent::MouseButtonRelease)
        m_heldButtons &= ~int(static_cast<QMouseEvent *>(event)->button());
    return true;
}

// After a block: a key pressed during it repeats until released, and the release of a button
// pressed during it (with the moves that drag it there) would finish a click nobody saw start.
bool InputBlocker::dropHeldInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_heldKeys.contains(key->key()))
            return false;
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        m_heldKeys.remove(key->key());
        // A fresh press means the release got past us: from here on the key is the user's.
        return event->type() == QEvent::KeyRelease;
    }
    case QEvent::MouseMove:
        return m_heldButtons != 0;
    case QEvent::MouseButtonRelease: {
        const int button = static_cast<QMouseEvent *>(event)->button();
        if (!(m_heldButtons & button))
            return false;
        m_heldButtons &= ~button;
        return true;
    }
    default:
        return false;
    }
}

void InputBlocker::watch(bool on)
{
    if (on == m_watching || !QCoreApplication::instance())
        return;
    m_watching = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}
