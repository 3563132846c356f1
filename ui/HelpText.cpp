// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpText.h"

#include "ui/Author.h"

namespace {

// The first five lines stay empty so that the text begins below the header panel.
const char *const UsageLines[] = {
    "",
    "",
    "",
    "",
    "",
    R"txt(     Программа предназначена для массового )txt",
    R"txt( переименования файлов с присвоением им )txt",
    R"txt( буквенно-цифрового имени.)txt",
    "",
    R"txt(     Для переименования файлов заданной папки:)txt",
    R"txt(     - Укажите папку-источник (Откуда),)txt",
    R"txt(       например: "C:\Pictures\Summer\".)txt",
    R"txt(     - Введите тип файлов папки-источника,)txt",
    R"txt(       например: "*.bmp" (не обязательно).)txt",
    R"txt(     - Укажите папку-получатель (Куда),)txt",
    R"txt(       например: "C:\Pictures\Summer\New\".)txt",
    R"txt(       Чтобы папка-получатель была такой же как )txt",
    R"txt(       папка-источник нажмите кнопку "==>".)txt",
    R"txt(     - Введите тип файлов папки-получателя,)txt",
    R"txt(       например: "*.bmp" (не обязательно).)txt",
    R"txt(     - Введите начальные символы имени новых файлов,)txt",
    R"txt(       например: "Summer_" (не обязательно).)txt",
    R"txt(     - Введите начальный номер имени новых файлов,)txt",
    R"txt(       например: "45".)txt",
    R"txt(     - Укажите расширение новых файлов)txt",
    R"txt(       (без звездочки и точки),)txt",
    R"txt(       например, если выбран другой тип: "jpg".)txt",
    R"txt(     - Укажите, нужно ли сохранять исходные файлы.)txt",
    R"txt(       Если нужно файлы переименовать -)txt",
    R"txt(       поставьте флажок. )txt",
    R"txt(       Если нужно файлы скопировать - уберите флажок.)txt",
    R"txt(     - Нажмите кнопку "Переименовать" ("Копировать").)txt",
    "",
    R"txt(     Будущие имена начального и конечного файла )txt",
    R"txt( отображаются в области "Имя нового файла".)txt",
    "",
    "",
    R"txt(     - - - )txt",
    R"txt(     Автор не несет ответственности за моральный и )txt",
    R"txt( материальный ущерб, связанный с использованием )txt",
    R"txt( данной программы.)txt",
    "",
    "",
};

} // namespace

QStringList usageTextLines()
{
    QStringList lines;
    // The literals hold Cyrillic, so each one is decoded as UTF-8. The order and the empty entries
    // are kept, including the five at the start.
    for (const char *line : UsageLines)
        lines << QString::fromUtf8(line);
    return lines;
}

QString usageText()
{
    // Join puts no break after the last line, so the two trailing empty entries are what make the
    // text end in "\n\n". With the five leading ones, the text begins with five breaks.
    return usageTextLines().join(QLatin1Char('\n'));
}

QString headerText()
{
    // Three breaks come first, then a five-space indent and the town. The 80 spaces push the
    // closing text far to the right of the town on the same line.
    return QStringLiteral("\n\n\n     ") + QString::fromUtf8(AuthorTown) +
           QString(80, QLatin1Char(' ')) + QStringLiteral("май 2003");
}
