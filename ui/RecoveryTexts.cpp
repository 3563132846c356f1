// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecoveryTexts.h"

#include "core/ErrorText.h"
#include "ui/RussianCount.h"
#include "ui/UndoTexts.h"

#include <QStringList>

namespace {

// "Прерванное переименование 3 файлов в папке …": what the run was, and where.
QString whatRan(const RecoveredRun &run)
{
    // This noun is used only for a run. An undo is named as "Прерванная отмена" followed by the
    // genitive noun instead.
    const QString kind =
        run.copied ? QStringLiteral("копирование") : QStringLiteral("переименование");
    const QString what = run.undo ? QStringLiteral("Прерванная отмена ") +
                                        (run.copied ? QStringLiteral("копирования")
                                                    : QStringLiteral("переименования"))
                                  : QStringLiteral("Прерванное ") + kind;
    // With FilesGenitive, 1 gives "1 файла", 3 gives "3 файлов" and 21 gives "21 файла".
    const QString files = countOf(run.files, FilesGenitive);
    // A run inside one folder names that folder once; otherwise both are named, source first.
    // Either text ends with a line break, so the caller's verb starts a new line.
    if (run.sourceFolder == run.destFolder)
        return QStringLiteral("%1 %2 в папке\n%3\n").arg(what, files, shownFolder(run.destFolder));
    return QStringLiteral("%1 %2 из папки\n%3\nв папку\n%4\n")
        .arg(what, files, shownFolder(run.sourceFolder), shownFolder(run.destFolder));
}

QString finished(const RecoveredRun &run)
{
    // The feminine ending agrees with "отмена" for an undo, and the neuter one with the run nouns.
    QString text =
        whatRan(run) + (run.undo ? QStringLiteral("завершена.") : QStringLiteral("завершено."));
    // Only a run, never an undo, tells whether it can be undone. A nonzero undoError means it
    // cannot, and errorReason turns that code into the reason shown.
    if (!run.undo) {
        text += run.undoError ? QStringLiteral(" Его не удастся отменить: %1.")
                                    .arg(QString::fromStdString(errorReason(run.undoError)))
                              : QStringLiteral(" Его можно отменить (Ctrl+Z).");
    }
    // The count is that of every file that stayed, but shownNames lists at most StayedNamesShown
    // of them.
    if (!run.stayed.empty())
        text += QStringLiteral("\nОстались на прежних местах: %1.").arg(run.stayed.size()) +
                shownNames(run.stayed);
    return text;
}

QString waiting(const RecoveredRun &run)
{
    const QString later = QStringLiteral("будет завершено при следующем запуске: сейчас недоступна "
                                         "папка или файл.");
    // With neither folder known, whatRan has nothing to name. The fixed sentence then says
    // "переименование" whatever kind the run was.
    if (run.sourceFolder.empty() && run.destFolder.empty())
        return QStringLiteral("Прерванное переименование ") + later;
    return whatRan(run) + (run.undo ? QStringLiteral("будет завершена при следующем запуске: "
                                                     "сейчас недоступна папка или файл.")
                                    : later);
}

QString refused(const RecoveredRun &run)
{
    QString text = run.undo
                       ? QStringLiteral("Журнал прерванной отмены поврежден и отложен.")
                       : QStringLiteral("Журнал прерванного переименования поврежден и отложен.");
    // This line is added only when files were moved out of hidden names; the count covers all of
    // them, while the list is cut at StayedNamesShown.
    if (!run.rescued.empty())
        text += QStringLiteral("\nФайлы, оставленные под скрытыми именами, получили видимые "
                               "имена (%1):")
                    .arg(run.rescued.size()) +
                shownNames(run.rescued);
    return text;
}

} // namespace

QString recoveryText(const std::vector<RecoveredRun> &runs)
{
    QStringList paragraphs;
    // Each run gives one paragraph, in the vector's order, and a blank line separates the
    // paragraphs. An empty vector gives an empty string.
    for (const auto &run : runs) {
        // The switch has no default, so an End value not listed here adds no paragraph.
        switch (run.end) {
        case RecoveredRun::End::Finished:
            paragraphs << finished(run);
            break;
        case RecoveredRun::End::Waiting:
            paragraphs << waiting(run);
            break;
        case RecoveredRun::End::Refused:
            paragraphs << refused(run);
            break;
        }
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}
