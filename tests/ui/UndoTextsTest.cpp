// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UndoTexts.h"

#include "QtPrinters.h"
#include "support/CaseName.h"

#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// The opening sentence shared by every case where 3 of 7 files stayed. Each such case appends its
// own name list after a line break.
const QString Stayed3Of7 = QStringLiteral("Не удалось отменить для 3 из 7 файлов: они изменены "
                                          "или перемещены после переименования.");

// nullopt in offer stands for no run that can be undone.
struct UndoItemCase
{
    const char *name;
    std::optional<UndoOffer> offer;
    QString text;
    bool enabled;
};

// The item text depends only on copied, so a move and a rename share the rename wording. Any offer
// enables the item, while no offer disables it and still shows the rename wording.
const UndoItemCase UndoItemCases[] = {
    {.name = "nothing to undo",
     .offer = std::nullopt,
     .text = QStringLiteral("Отменить последнее переименование"),
     .enabled = false},
    {.name = "a move",
     .offer = UndoOffer{.copied = false, .files = 3},
     .text = QStringLiteral("Отменить последнее переименование"),
     .enabled = true},
    {.name = "a copy",
     .offer = UndoOffer{.copied = true, .files = 3},
     .text = QStringLiteral("Отменить последнее копирование"),
     .enabled = true},
};

class UndoItemText : public ::testing::TestWithParam<UndoItemCase>
{
};

TEST_P(UndoItemText, Case)
{
    const UndoItemCase &c = GetParam();
    // undoItem returns both the text and the enabled flag, so each case checks both of them. A
    // disabled item still carries a text.
    const UndoItem item = undoItem(c.offer);
    EXPECT_EQ(item.text, c.text);
    EXPECT_EQ(item.enabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(UndoTexts, UndoItemText, ::testing::ValuesIn(UndoItemCases),
                         CaseName<UndoItemCase>);

// A run that ended at 2026-12-13 22:17:21 UTC, as the desktop shows that time.
constexpr std::int64_t EndedNs = 1797200241000000000;

// Turns EndedNs into the text the expected message ends with. Dividing the nanoseconds by 1000000
// gives 1797200241000 milliseconds since the epoch, which the default QLocale prints in its short
// form. The expected string therefore follows the machine's locale and time zone instead of being
// written out.
QString endedText()
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(EndedNs / 1000000),
                              QLocale::ShortFormat);
}

struct UndoQuestionCase
{
    const char *name;
    UndoOffer offer;
    QString question; // without the line that tells when the run ended
};

// Fills every field the question reads and gives every case the same end time. replaced defaults
// to 0, which leaves out the sentence about files coming back from the Trash.
UndoOffer offer(bool copied, std::size_t files, const char *source, const char *dest,
                std::size_t replaced = 0)
{
    return {.copied = copied,
            .files = files,
            .sourceFolder = source,
            .destFolder = dest,
            .endedNs = EndedNs,
            .replaced = replaced};
}

// As the expected texts show, a rename in place names one folder and uses the dative count: 1
// файлу, 21 файлу, 3 файлам. A move is offered in reverse, from the destination /b back to the
// source /a, with genitive counts: 2 файла, 11 файлов. A copy only offers to move the copies out
// of the destination into the Trash, using the same plural forms as recovery: 1 копию, 9001 копию,
// 3 копии, 12 копий.
const UndoQuestionCase UndoQuestionCases[] = {
    {.name = "a rename in place",
     .offer = offer(false, 3, "/home/u/Фото/", "/home/u/Фото/"),
     .question = QStringLiteral("Вернуть прежние имена 3 файлам в папке\n/home/u/Фото?")},
    {.name = "a rename in place of one file",
     .offer = offer(false, 1, "/p/", "/p/"),
     .question = QStringLiteral("Вернуть прежние имена 1 файлу в папке\n/p?")},
    {.name = "a rename in place of twenty one files",
     .offer = offer(false, 21, "/p/", "/p/"),
     .question = QStringLiteral("Вернуть прежние имена 21 файлу в папке\n/p?")},
    {.name = "a move into another folder",
     .offer = offer(false, 2, "/a/", "/b/"),
     .question =
         QStringLiteral("Вернуть 2 файла из папки\n/b\nв папку\n/a\nпод прежними именами?")},
    {.name = "a move of eleven files",
     .offer = offer(false, 11, "/a/", "/b/"),
     .question =
         QStringLiteral("Вернуть 11 файлов из папки\n/b\nв папку\n/a\nпод прежними именами?")},
    {.name = "a copy",
     .offer = offer(true, 12, "/a/", "/b/"),
     .question = QStringLiteral("Переместить 12 копий из папки\n/b\nв корзину?")},
    {.name = "a copy of one file",
     .offer = offer(true, 1, "/a/", "/b/"),
     .question = QStringLiteral("Переместить 1 копию из папки\n/b\nв корзину?")},
    {.name = "a copy of the most files a run takes",
     .offer = offer(true, 9001, "/a/", "/b/"),
     .question = QStringLiteral("Переместить 9001 копию из папки\n/b\nв корзину?")},
    {.name = "a copy of three files",
     .offer = offer(true, 3, "/a/", "/b/"),
     .question = QStringLiteral("Переместить 3 копии из папки\n/b\nв корзину?")},
    {.name = "a copy that replaced files",
     .offer = offer(true, 3, "/a/", "/b/", 2),
     .question = QStringLiteral("Переместить 3 копии из папки\n/b\nв корзину?\nФайлы, "
                                "замененные при копировании (2), вернутся из корзины на свои "
                                "места.")},
    {.name = "a rename that replaced a file",
     .offer = offer(false, 3, "/a/", "/a/", 1),
     .question = QStringLiteral("Вернуть прежние имена 3 файлам в папке\n/a?\nФайлы, замененные "
                                "при переименовании (1), вернутся из корзины на свои места.")},
    {.name = "the root folder",
     .offer = offer(false, 3, "/", "/"),
     .question = QStringLiteral("Вернуть прежние имена 3 файлам в папке\n/?")},
    {.name = "a folder whose name holds a line break",
     .offer = offer(false, 3, "/a\nb/", "/a\nb/"),
     .question = QStringLiteral("Вернуть прежние имена 3 файлам в папке\n/a\u2424b?")},
};

class UndoQuestion : public ::testing::TestWithParam<UndoQuestionCase>
{
};

TEST_P(UndoQuestion, Case)
{
    const UndoQuestionCase &c = GetParam();
    // The closing line depends only on copied, not on replaced or on the folders. It ends with a
    // full stop after the formatted time.
    const QString ended = (c.offer.copied ? QStringLiteral("Копирование закончено ")
                                          : QStringLiteral("Переименование закончено ")) +
                          endedText() + QLatin1Char('.');
    // Comparing the whole message checks that the question comes first, then a blank line, then
    // the end-time line, with nothing after it. It also checks that trailing slashes drop except
    // on the root, and that a line break inside a folder name shows as U+2424 so the name stays on
    // one line.
    EXPECT_EQ(undoQuestion(c.offer), c.question + QStringLiteral("\n\n") + ended);
}

INSTANTIATE_TEST_SUITE_P(UndoTexts, UndoQuestion, ::testing::ValuesIn(UndoQuestionCases),
                         CaseName<UndoQuestionCase>);

// One expected report of the files an undo left behind. Report fields that a case does not set
// stay empty.
struct UndoStayedCase
{
    const char *name;
    UndoReport report;
    QString text;
};

// As the cases show, no stayed files give an empty text. Stayed paths are shown by their last
// component, and a path without a slash is shown as it is. At most five names are listed, while
// the count still covers every stayed file: with six of nine stayed, 1 to 5 are named. A tab shows
// as U+2409, a newline as U+2424, and a byte that is not UTF-8 as U+FFFD.
const UndoStayedCase UndoStayedCases[] = {
    {.name = "every file went back", .report = {.files = 7, .stayed = {}}, .text = QString()},
    {.name = "three stayed",
     .report = {.files = 7, .stayed = {"/t/dst/x1.txt", "/t/dst/x2.jpg", "/t/src/x3.png"}},
     .text = Stayed3Of7 + QStringLiteral("\nx1.txt\nx2.jpg\nx3.png")},
    {.name = "five stayed are all named",
     .report = {.files = 5, .stayed = {"/a/1", "/a/2", "/a/3", "/a/4", "/a/5"}},
     .text = QStringLiteral("Не удалось отменить для 5 из 5 файлов: они изменены или "
                            "перемещены после переименования.\n1\n2\n3\n4\n5")},
    {.name = "of six stayed the first five are named",
     .report = {.files = 9, .stayed = {"/a/1", "/a/2", "/a/3", "/a/4", "/a/5", "/a/6"}},
     .text = QStringLiteral("Не удалось отменить для 6 из 9 файлов: они изменены или "
                            "перемещены после переименования.\n1\n2\n3\n4\n5")},
    {.name = "a control character shows as its symbol",
     .report = {.files = 7, .stayed = {"/t/a\tb", "/t/c\nd", "/t/e"}},
     .text = Stayed3Of7 + QStringLiteral("\na\u2409b\nc\u2424d\ne")},
    {.name = "bytes that are not UTF-8 show as replacement characters",
     .report = {.files = 7, .stayed = {"/t/caf\xe9", "/t/b", "/t/c"}},
     .text = Stayed3Of7 + QStringLiteral("\ncaf\uFFFD\nb\nc")},
    {.name = "a path without a folder is its name",
     .report = {.files = 7, .stayed = {"x1.txt", "/x2.txt", "/t/Фото.jpg"}},
     .text = Stayed3Of7 + QStringLiteral("\nx1.txt\nx2.txt\nФото.jpg")},
    {.name = "of one file",
     .report = {.files = 1, .stayed = {"/a/1"}},
     .text = QStringLiteral("Не удалось отменить для 1 из 1 файла: они изменены или "
                            "перемещены после переименования.\n1")},
    {.name = "taken names are told apart from changed files",
     .report = {.files = 7, .stayed = {"/t/1", "/t/2", "/s/c"}, .nameTaken = {"/s/c"}},
     .text = QStringLiteral("Не удалось отменить для 2 из 7 файлов: они изменены или "
                            "перемещены после переименования.\n1\n2\n\nНе удалось отменить для "
                            "1 из 7 файлов: их прежние имена заняты другими файлами.\nc")},
    {.name = "only taken names",
     .report = {.files = 3, .stayed = {"/s/a", "/s/b"}, .nameTaken = {"/s/a", "/s/b"}},
     .text = QStringLiteral("Не удалось отменить для 2 из 3 файлов: их прежние имена заняты "
                            "другими файлами.\na\nb")},
    {.name = "replaced files left in the Trash are named with the reason",
     .report = {.files = 3, .notRestored = {{"/d/1.jpg", EEXIST}, {"/d/2.jpg", EIO}}},
     .text = QStringLiteral("Остались в корзине файлы, замененные при переименовании (2):\n"
                            "1.jpg: имя занято другим файлом\n2.jpg: Ошибка ввода-вывода")},
};

class UndoStayedText : public ::testing::TestWithParam<UndoStayedCase>
{
};

TEST_P(UndoStayedText, Case)
{
    const UndoStayedCase &c = GetParam();
    // Paths also listed in nameTaken leave the first paragraph and form a second one with its own
    // count, so 3 stayed with 1 taken reads 2 of 7, then 1 of 7. Entries in notRestored get one
    // line each with a reason: EEXIST has its own wording, and EIO is spelled out as its error
    // message.
    EXPECT_EQ(undoStayedText(c.report), c.text);
}

INSTANTIATE_TEST_SUITE_P(UndoTexts, UndoStayedText, ::testing::ValuesIn(UndoStayedCases),
                         CaseName<UndoStayedCase>);

// runNotKeptText takes whether the run copied and an errno value. The flag picks the copy or
// rename wording, and the errno is spelled out as its message after the colon, as the ENOTDIR and
// ENOSPC cases show.
TEST(UndoTexts, ARunThatCannotBeKeptSaysWhy)
{
    EXPECT_EQ(runNotKeptText(false, ENOTDIR),
              QStringLiteral("Переименование выполнено, но его не удастся отменить: Часть пути "
                             "не является папкой."));
    EXPECT_EQ(runNotKeptText(true, ENOSPC),
              QStringLiteral("Копирование выполнено, но его не удастся отменить: На диске нет "
                             "места."));
}

} // namespace
