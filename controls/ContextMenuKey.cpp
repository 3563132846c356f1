// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

class ContextMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object sees every key press of every object; presses to
        // objects that are not widgets pass on untouched.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift counts, with the keypad modifier ignored: plain F10 and Ctrl+Shift+F10 pass
        // through.
        if (key->key() != Qt::Key_F10 ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // A disabled widget gets no menu request, and the key goes on as usual.
        if (!widget->isEnabled())
            return false;
        // Where Qt opens the Menu key's menu: at the control's cursor, its current item in a list.
        const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                                  key->modifiers());
        QApplication::sendEvent(widget, &request);
        // The press is eaten only when the widget accepted the menu request; otherwise it goes on
        // to normal key handling.
        return request.isAccepted();
    }
};

} // namespace

void installContextMenuKey()
{
    // The static's initialiser runs once, so repeated calls install a single filter, owned by the
    // application object.
    static const bool installed = [] {
        qApp->installEventFilter(new ContextMenuKey(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}
