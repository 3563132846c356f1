// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UndoTexts.h"

#include "controls/NameCollation.h"
#include "core/ErrorText.h"
#include "ui/RussianCount.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

QString endedAt(std::int64_t endedNs)
{
    // Nanoseconds become milliseconds by integer division, truncating. The time is formatted in
    // the default locale's short form, in local time.
    const auto when = QDateTime::fromMSecsSinceEpoch(endedNs / 1000000);
    return QLocale().toString(when, QLocale::ShortFormat);
}

QString reasonText(int error)
{
    return QString::fromStdString(errorReason(error));
}

QString whatComesBack(const UndoOffer &offer)
{
    // With no replaced files the question gets no extra line at all.
    if (offer.replaced == 0)
        return {};
    // The chained arg calls fill %1 with the noun and then %2 with the count.
    return QStringLiteral("\nФайлы, замененные при %1 (%2), вернутся из корзины на свои места.")
        .arg(offer.copied ? QStringLiteral("копировании") : QStringLiteral("переименовании"))
        .arg(offer.replaced);
}

} // namespace

QString shownFolder(const std::string &folder)
{
    std::string_view path = folder;
    // Removes a single closing slash, but a lone "/" is kept, since size must exceed 1. For
    // example, "/home/u/" becomes "/home/u" and "/a//" becomes "/a/".
    if (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    return shownName(path);
}

QString shownNames(const std::vector<std::string> &paths)
{
    QString text;
    // At most StayedNamesShown names are listed, each after its own line break, so a non-empty
    // result starts with '\n' and an empty vector gives an empty string.
    const std::size_t shown = std::min<std::size_t>(paths.size(), StayedNamesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string_view path = paths[i];
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // used. For example, "/a/b.txt" gives "b.txt".
        text += QLatin1Char('\n') + shownName(path.substr(path.find_last_of('/') + 1));
    }
    return text;
}

UndoItem undoItem(const std::optional<UndoOffer> &offer)
{
    // Without an offer, the item reads as the rename text and is disabled.
    const bool copied = offer && offer->copied;
    return {copied ? QStringLiteral("Отменить последнее копирование")
                   : QStringLiteral("Отменить последнее переименование"),
            offer.has_value()};
}

QString undoQuestion(const UndoOffer &offer)
{
    const QString source = shownFolder(offer.sourceFolder);
    const QString dest = shownFolder(offer.destFolder);
    QString question;
    // A copy is undone by moving the copies from the destination to the trash. A rename in one
    // folder gets the dative noun. A move names the destination before the source, the direction
    // in which the files go back.
    if (offer.copied)
        question = QStringLiteral("Переместить %1 из папки\n%2\nв корзину?")
                       .arg(countOf(offer.files, CopiesAccusative), dest);
    else if (offer.sourceFolder == offer.destFolder)
        question = QStringLiteral("Вернуть прежние имена %1 в папке\n%2?")
                       .arg(countOf(offer.files, FilesDative), source);
    else
        question = QStringLiteral("Вернуть %1 из папки\n%2\nв папку\n%3\nпод прежними именами?")
                       .arg(countOf(offer.files, FilesAccusative), dest, source);
    question += whatComesBack(offer);
    return question +
           QStringLiteral("\n\n%1 закончено %2.")
               .arg(offer.copied ? QStringLiteral("Копирование") : QStringLiteral("Переименование"),
                    endedAt(offer.endedNs));
}

QString undoStayedText(const UndoReport &report)
{
    QString text;
    const auto taken = report.nameTaken.size();
    // The count that stayed because of a change is the stayed total minus the name-taken ones,
    // clamped at zero. For example, 4 stayed and 1 taken give 3.
    const auto changed = report.stayed.size() - std::min(taken, report.stayed.size());
    if (changed > 0) {
        std::vector<std::string> changedPaths;
        // Paths listed in nameTaken are filtered out, so each file is named only in the paragraph
        // that gives its own reason.
        std::copy_if(report.stayed.begin(), report.stayed.end(), std::back_inserter(changedPaths),
                     [&report](const std::string &path) {
                         return std::find(report.nameTaken.begin(), report.nameTaken.end(), path) ==
                                report.nameTaken.end();
                     });
        // For example, 3 changed out of 21 files reads "3 из 21 файла", since countOf gives the
        // genitive singular after 21.
        text = QStringLiteral("Не удалось отменить для %1 из %2: они изменены или перемещены "
                              "после переименования.")
                   .arg(changed)
                   .arg(countOf(report.files, FilesGenitive)) +
               shownNames(changedPaths);
    }
    if (taken > 0) {
        // A blank line separates the paragraphs, but only when one already precedes.
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Не удалось отменить для %1 из %2: их прежние имена заняты "
                               "другими файлами.")
                    .arg(taken)
                    .arg(countOf(report.files, FilesGenitive)) +
                shownNames(report.nameTaken);
    }
    if (!report.notRestored.empty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        // The count covers every file left in the trash, while at most StayedNamesShown follow,
        // each with its own reason.
        text += QStringLiteral("Остались в корзине файлы, замененные при переименовании (%1):")
                    .arg(report.notRestored.size());
        const std::size_t shown =
            std::min<std::size_t>(report.notRestored.size(), StayedNamesShown);
        for (std::size_t i = 0; i < shown; ++i) {
            const auto &failure = report.notRestored[i];
            const std::string_view path = failure.path;
            text += QLatin1Char('\n') + shownName(path.substr(path.find_last_of('/') + 1)) +
                    QStringLiteral(": ") +
                    (failure.error == EEXIST ? QStringLiteral("имя занято другим файлом")
                                             : reasonText(failure.error));
        }
    }
    return text;
}

QString runNotKeptText(bool copied, int error)
{
    // The copied flag chooses the noun at the start of the sentence, and reasonText explains why
    // the run cannot be undone.
    return QStringLiteral("%1 выполнено, но его не удастся отменить: %2.")
        .arg(copied ? QStringLiteral("Копирование") : QStringLiteral("Переименование"),
             reasonText(error));
}
