// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/XPTheme.h"
#include "controls/HandlerGuard.h"
#include "controls/QuilloryApplication.h"
#include "core/Version.h"
#include "engine/RunRecovery.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QIcon>
#include <exception>
#include <optional>

int main(int argc, char *argv[])
{
    if (const auto exitCode = answerCommandLine(argc, argv))
        return *exitCode;
    // A run that was cut off is finished before any list shows the folders it left behind;
    // whatever stops that leaves the journal for the next start, and this one goes on.
    try {
        RecoverCutOffRuns();
    } catch (const std::exception &) {
    }
    // The program takes no arguments, so Qt is given none either: its own options
    // (-platform, -style, -reverse, ...) are ignored like any other.
    int qtArgc = 1;
    std::optional<QuilloryApplication> application;
    {
        DisplayCheck displayCheck;
        application.emplace(qtArgc, argv);
    }
    auto &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quillory"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/quillory.svg")));
    return runStartUpGuarded([&app] {
        applyXPTheme();
        // The main window comes first; the help window waits hidden until "Помощь" shows it.
        TForm1 form1;
        TForm2 form2;
        form1.setHelpWindow(&form2);
        form1.show();
        return app.exec();
    });
}
