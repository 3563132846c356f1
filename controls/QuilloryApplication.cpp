// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QuilloryApplication.h"

#include "controls/AccessibleControls.h"
#include "controls/ContextMenuKey.h"
#include "controls/CurrentError.h"
#include "controls/ErrorBox.h"

#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <utility>

QuilloryApplication::QuilloryApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Parented to the application, so it is owned and freed with it; when the Qt translations are
    // not found, load() fails and the translator stays a child without being installed.
    auto *qtTexts = new QTranslator(this);
    qtTexts->setObjectName(QStringLiteral("QtTexts"));
    if (qtTexts->load(QStringLiteral("qtbase_ru"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    installAccessibleControls();
    installContextMenuKey();
}

bool QuilloryApplication::notify(QObject *receiver, QEvent *event)
{
    // The box is a widget: it can only come up on the GUI thread.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    // Nested dispatches each save the receiver they replace and put it back on return, so
    // eventReceiver() names the innermost one.
    const QPointer<QObject> outer = std::exchange(m_receiver, receiver);
    QString message;
    try {
        const bool handled = QApplication::notify(receiver, event);
        m_receiver = outer;
        return handled;
    } catch (...) {
        message = currentErrorMessage();
    }
    // Restored before the error box comes up, since the box runs its own event dispatch.
    m_receiver = outer;
    m_unguardedErrors.append(message);
    // While a widget holds the mouse grab it gets every mouse event, and the box could not be
    // clicked.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    ErrorBox::show(message, receiver);
    return false;
}

QObject *QuilloryApplication::eventReceiver()
{
    auto *app = qobject_cast<QuilloryApplication *>(QCoreApplication::instance());
    // Null when the application is not a QuilloryApplication or the receiver was destroyed
    // (QPointer).
    return app ? app->m_receiver.data() : nullptr;
}

QStringList QuilloryApplication::takeUnguardedErrors()
{
    // Leaves the list empty for the next call.
    return std::exchange(m_unguardedErrors, {});
}
