// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTranslator>
#include <functional>

inline constexpr const char *ApplicationTitle = "Quillory  ver 1.0";

// The application object: every event dispatch runs inside the guard, which shows an
// escaping error in the error box and lets the loop go on. Qt's own texts (Yes, No, OK, the
// edit fields' menu) are Russian like the rest of the program, whatever the user's locale.
class QuilloryApplication : public QApplication
{
    Q_OBJECT
public:
    static constexpr const char *StartupErrorTitle = "Application Error";
    static constexpr const char *OutOfMemoryMessage = "Out of memory";
    static constexpr const char *UnknownErrorMessage = "Unknown error";

    QuilloryApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box: modal, title ApplicationTitle, stop icon, OK.
    static void showErrorBox(const QString &message);
    // The message with a full stop appended when its last character's code is above 46.
    static QString errorBoxText(const QString &message);

    // Runs a handler that is not dispatched as an event (a window's creation handler) inside
    // the same guard as every event: an error escaping it shows the error box and returns.
    static void runHandler(const std::function<void()> &handler);

    // Runs start-up and the event loop. An error escaping it shows the "Application Error"
    // box (or, without an application object, goes to stderr) and gives exit code 1;
    // otherwise gives what startUp returned. Meant for main:
    //     QuilloryApplication app(argc, argv);
    //     return QuilloryApplication::runGuarded([&] { ...create windows...; return app.exec(); });
    static int runGuarded(const std::function<int()> &startUp);
    // Text of the "Application Error" box: the kind of error, the program file, the message.
    static QString startupErrorText(const QString &kind, const QString &program,
                                    const QString &message);

private:
    QTranslator m_qtTexts;
};
