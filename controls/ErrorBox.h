// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace ErrorBox {

inline constexpr const char *StartupErrorTitle = "Application Error";

// The error box: modal, title ApplicationTitle, stop icon, OK; the message gets its full
// stop. Comes up over the active window, else over the window of failedReceiver.
void show(const QString &message, QObject *failedReceiver = nullptr);
// The message with a full stop appended when its last character's code is above 46.
QString text(const QString &message);

// The "Application Error" box of an error that ended start-up.
void showStartupError(const QString &text);
// Its text: the kind of error, the program file, the message.
QString startupErrorText(const QString &kind, const QString &program, const QString &message);

} // namespace ErrorBox
