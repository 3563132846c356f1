// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>

// The application object. Qt's own texts (Yes, No, OK, the edit fields' menu) are Russian
// like the rest of the program, whatever the user's locale, where qt6-translations-l10n is
// installed: its translator is the child named "QtTexts". Shift+F10 opens a control's menu.
// Handlers stop their own errors (HandlerGuard.h); an error that still reaches the event dispatch
// has already unwound through Qt's frames: it is shown in the error box as a last resort and
// recorded.
class QuilloryApplication : public QApplication
{
    Q_OBJECT
public:
    QuilloryApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Messages of the errors that reached notify() since the last call; each one marks a
    // handler that runs without its guard.
    QStringList takeUnguardedErrors();

    // The object whose event is being dispatched, if any: a handler's error box comes up over
    // its window while no window is active yet.
    static QObject *eventReceiver();

private:
    QPointer<QObject> m_receiver;
    QStringList m_unguardedErrors;
};
