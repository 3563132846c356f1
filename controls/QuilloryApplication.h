#pragma once

#include <QApplication>

inline constexpr const char *ApplicationTitle = "Quillory  ver 1.0";

// The application object: every event dispatch runs inside the guard, which shows an
// escaping error in the error box and lets the loop go on.
class QuilloryApplication : public QApplication
{
    Q_OBJECT
public:
    QuilloryApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box: modal, title ApplicationTitle, stop icon, OK.
    static void showErrorBox(const QString &message);
    // The message with a full stop appended when its last character's code is above 46.
    static QString errorBoxText(const QString &message);
};
