// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/XPTheme.h"
#include "controls/HandlerGuard.h"
#include "controls/QuilloryApplication.h"
#include "core/BaseFolders.h"
#include "core/Version.h"
#include "engine/recovery/RunRecovery.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QIcon>
#include <exception>
#include <optional>
#include <vector>

int main(int argc, char *argv[])
{
    // Answered before any display is needed; argv stays whole for Qt's own options.
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (const auto exitCode = answerCommandLine(commandLine))
        return *exitCode;
    const auto folders = BaseFoldersFromEnvironment();
    EnginePlaces::setCurrent({folders.stateFolder, folders.homeTrash});
    // A run that was cut off is finished before any list shows the folders it left behind;
    // whatever stops that leaves the journal for the next start, and this one goes on.
    std::vector<RecoveredRun> recovered;
    try {
        RecoverCutOffRuns(PosixCalls::system(), &recovered);
    } catch (const std::exception &) {
    }
    std::optional<QuilloryApplication> application;
    {
        DisplayCheck displayCheck;
        application.emplace(argc, argv);
    }
    auto &app = *application;
    // The name is the class of the X window (WM_CLASS), which the desktop entry gives as
    // StartupWMClass; Wayland's app id is the entry's own name.
    QCoreApplication::setApplicationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quillory"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/quillory.svg")));
    return runStartUpGuarded([&app, &commandLine, &recovered] {
        applyXPTheme(QString::fromStdString(commandLine.style));
        // The main window comes first; the help window waits hidden until "Помощь" shows it.
        TForm1 form1;
        TForm2 form2;
        form1.setHelpWindow(&form2);
        form1.show();
        // Told once the window stands, so that the box has it to belong to.
        QMetaObject::invokeMethod(
            &form1, [&form1, &recovered] { runHandler([&] { form1.reportRecovery(recovered); }); },
            Qt::QueuedConnection);
        return app.exec();
    });
}
