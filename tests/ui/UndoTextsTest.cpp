// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UndoTexts.h"

#include "QtPrinters.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

const QString Stayed3Of7 = QStringLiteral("Не удалось отменить для 3 из 7 файлов: они изменены "
                                          "или перемещены после переименования.");

struct UndoItemCase
{
    const char *name;
    std::optional<UndoOffer> offer;
    QString text;
    bool enabled;
};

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
    const UndoItem item = undoItem(c.offer);
    EXPECT_EQ(item.text, c.text);
    EXPECT_EQ(item.enabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(UndoTexts, UndoItemText, ::testing::ValuesIn(UndoItemCases),
                         CaseName<UndoItemCase>);

struct UndoQuestionCase
{
    const char *name;
    UndoOffer offer;
    QString question;
};

const UndoQuestionCase UndoQuestionCases[] = {
    {.name = "a move",
     .offer = {.copied = false, .files = 3},
     .question = QStringLiteral("Вернуть прежние имена 3 файлам?")},
    {.name = "a copy",
     .offer = {.copied = true, .files = 12},
     .question = QStringLiteral("Переместить 12 копий в корзину?")},
    {.name = "a move of one file",
     .offer = {.copied = false, .files = 1},
     .question = QStringLiteral("Вернуть прежние имена 1 файлам?")},
    {.name = "a copy of the most files a run takes",
     .offer = {.copied = true, .files = 9001},
     .question = QStringLiteral("Переместить 9001 копий в корзину?")},
};

class UndoQuestion : public ::testing::TestWithParam<UndoQuestionCase>
{
};

TEST_P(UndoQuestion, Case)
{
    const UndoQuestionCase &c = GetParam();
    EXPECT_EQ(undoQuestion(c.offer), c.question);
}

INSTANTIATE_TEST_SUITE_P(UndoTexts, UndoQuestion, ::testing::ValuesIn(UndoQuestionCases),
                         CaseName<UndoQuestionCase>);

struct UndoStayedCase
{
    const char *name;
    UndoReport report;
    QString text;
};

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
};

class UndoStayedText : public ::testing::TestWithParam<UndoStayedCase>
{
};

TEST_P(UndoStayedText, Case)
{
    const UndoStayedCase &c = GetParam();
    EXPECT_EQ(undoStayedText(c.report), c.text);
}

INSTANTIATE_TEST_SUITE_P(UndoTexts, UndoStayedText, ::testing::ValuesIn(UndoStayedCases),
                         CaseName<UndoStayedCase>);

} // namespace
