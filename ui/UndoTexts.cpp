// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UndoTexts.h"

#include "controls/NameCollation.h"

#include <algorithm>

UndoItem undoItem(const std::optional<UndoOffer> &offer)
{
    const bool copied = offer && offer->copied;
    return {copied ? QStringLiteral("Отменить последнее копирование")
                   : QStringLiteral("Отменить последнее переименование"),
            offer.has_value()};
}

QString undoQuestion(const UndoOffer &offer)
{
    return (offer.copied ? QStringLiteral("Переместить %1 копий в корзину?")
                         : QStringLiteral("Вернуть прежние имена %1 файлам?"))
        .arg(offer.files);
}

QString undoStayedText(const UndoReport &report)
{
    if (report.stayed.empty())
        return {};
    QString text = QStringLiteral("Не удалось отменить для %1 из %2 файлов: они изменены или "
                                  "перемещены после переименования.")
                       .arg(report.stayed.size())
                       .arg(report.files);
    const std::size_t shown = std::min<std::size_t>(report.stayed.size(), StayedNamesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string_view path = report.stayed[i];
        text += QLatin1Char('\n') + shownName(path.substr(path.find_last_of('/') + 1));
    }
    return text;
}
