// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/HandlerGuard.h"

#include "controls/CurrentError.h"
#include "controls/ErrorBox.h"
#include "controls/QuilloryApplication.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>

namespace {

// A held mouse button must not stay captured behind the box.
void cancelMouseCapture()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

} // namespace

// True only when handler returns normally; the catch-all stops every error here, whatever its
// type.
bool runHandler(const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return true;
    } catch (...) {
        // Only the text leaves the catch block: the box is shown after it, with no error still
        // being handled.
        message = currentErrorMessage();
    }
    cancelMouseCapture();
    ErrorBox::show(message, QuilloryApplication::eventReceiver());
    return false;
}

int runStartUpGuarded(const std::function<int()> &startUp)
{
    QString text;
    try {
        return startUp();
    } catch (...) {
        // Without an application object no file path can be asked for, so a fixed name is used.
        const QString program = QCoreApplication::instance()
                                    ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                    : QStringLiteral("quillory");
        text = ErrorBox::startupErrorText(currentErrorKind(), program, currentErrorMessage());
    }
    // The box needs a widget application; a bare QCoreApplication, or none, writes the text to
    // stderr.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        ErrorBox::showStartupError(text);
    else
        std::fprintf(stderr, "%s: %s\n", ErrorBox::StartupErrorTitle,
                     text.toLocal8Bit().constData());
    return 1;
}
