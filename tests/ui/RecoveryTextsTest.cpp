// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecoveryTexts.h"

#include "QtPrinters.h"
#include "support/CaseName.h"
#include "ui/RussianCount.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

struct CountCase
{
    const char *name;
    std::uint64_t count;
    QString text;
};

const CountCase CountCases[] = {
    {.name = "none", .count = 0, .text = QStringLiteral("0 копий")},
    {.name = "one", .count = 1, .text = QStringLiteral("1 копию")},
    {.name = "two", .count = 2, .text = QStringLiteral("2 копии")},
    {.name = "four", .count = 4, .text = QStringLiteral("4 копии")},
    {.name = "five", .count = 5, .text = QStringLiteral("5 копий")},
    {.name = "eleven", .count = 11, .text = QStringLiteral("11 копий")},
    {.name = "twelve", .count = 12, .text = QStringLiteral("12 копий")},
    {.name = "fourteen", .count = 14, .text = QStringLiteral("14 копий")},
    {.name = "twenty one", .count = 21, .text = QStringLiteral("21 копию")},
    {.name = "twenty two", .count = 22, .text = QStringLiteral("22 копии")},
    {.name = "one hundred and eleven", .count = 111, .text = QStringLiteral("111 копий")},
    {.name = "one hundred and one", .count = 101, .text = QStringLiteral("101 копию")},
};

class RussianCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(RussianCount, Case)
{
    EXPECT_EQ(countOf(GetParam().count, CopiesAccusative), GetParam().text);
}

// The fourth argument is gtest's name generator; CaseName<CountCase> supplies the names of the
// instantiated tests. The suite shares the RecoveryTexts prefix with the recovery suite below and
// is told apart from it by its class.
INSTANTIATE_TEST_SUITE_P(RecoveryTexts, RussianCount, ::testing::ValuesIn(CountCases),
                         CaseName<CountCase>);

// One expected recovery message for a whole list of interrupted runs. An empty list expects an
// empty text.
struct RecoveryCase
{
    const char *name;
    std::vector<RecoveredRun> runs;
    QString text;
};

// Builds a run from its count and folders alone. Every other RecoveredRun field keeps its default,
// which the cases below expect to read as a finished move that can be undone.
RecoveredRun finished(std::size_t files, const char *source, const char *dest)
{
    return {.files = files, .sourceFolder = source, .destFolder = dest};
}

// As the expected texts show, folders lose their trailing slash. The same source and destination
// read as a rename in one folder, while different ones name both folders. Stayed and rescued files
// are listed by name only, and several runs are joined by a blank line. The empty case expects
// QString(), and QString's == counts null and empty strings as equal, so an empty non-null result
// also passes.
const RecoveryCase RecoveryCases[] = {
    {.name = "nothing was cut off", .runs = {}, .text = QString()},
    {.name = "a rename in place",
     .runs = {finished(20000, "/home/u/Фото/", "/home/u/Фото/")},
     .text = QStringLiteral("Прерванное переименование 20000 файлов в папке\n/home/u/Фото\n"
                            "завершено. Его можно отменить (Ctrl+Z).")},
    {.name = "a move of one file into another folder",
     .runs = {finished(1, "/a/", "/b/")},
     .text = QStringLiteral("Прерванное переименование 1 файла из папки\n/a\nв папку\n/b\n"
                            "завершено. Его можно отменить (Ctrl+Z).")},
    {.name = "a copy that cannot be kept for an undo",
     .runs = {{.copied = true,
               .files = 3,
               .sourceFolder = "/a/",
               .destFolder = "/b/",
               .undoError = ENOSPC}},
     .text = QStringLiteral("Прерванное копирование 3 файлов из папки\n/a\nв папку\n/b\n"
                            "завершено. Его не удастся отменить: На диске нет места.")},
    {.name = "files that stayed are named",
     .runs = {{.files = 5, .sourceFolder = "/a/", .destFolder = "/a/", .stayed = {"/a/x", "/a/y"}}},
     .text = QStringLiteral("Прерванное переименование 5 файлов в папке\n/a\nзавершено. Его можно "
                            "отменить (Ctrl+Z).\nОстались на прежних местах: 2.\nx\ny")},
    {.name = "a run that waits for its folder",
     .runs = {{.end = RecoveredRun::End::Waiting,
               .files = 2,
               .sourceFolder = "/media/card/",
               .destFolder = "/media/card/"}},
     .text = QStringLiteral("Прерванное переименование 2 файлов в папке\n/media/card\nбудет "
                            "завершено при следующем запуске: сейчас недоступна папка или файл.")},
    {.name = "an undo finished",
     .runs = {{.undo = true, .files = 2, .sourceFolder = "/a/", .destFolder = "/a/"}},
     .text = QStringLiteral("Прерванная отмена переименования 2 файлов в папке\n/a\nзавершена.")},
    {.name = "a lost journal whose hidden files came to light",
     .runs = {{.end = RecoveredRun::End::Refused, .rescued = {"/a/quillory-0123456789abcdef-3"}}},
     .text = QStringLiteral("Журнал прерванного переименования поврежден и отложен.\nФайлы, "
                            "оставленные под скрытыми именами, получили видимые имена (1):\n"
                            "quillory-0123456789abcdef-3")},
    {.name = "two runs, a paragraph each",
     .runs = {finished(2, "/a/", "/a/"), {.end = RecoveredRun::End::Refused}},
     .text = QStringLiteral("Прерванное переименование 2 файлов в папке\n/a\nзавершено. Его можно "
                            "отменить (Ctrl+Z).\n\nЖурнал прерванного переименования поврежден и "
                            "отложен.")},
};

class RecoveryText : public ::testing::TestWithParam<RecoveryCase>
{
};

TEST_P(RecoveryText, Case)
{
    // recoveryText gets the whole list at once, so the two-run case checks the blank line between
    // the paragraphs as well as each paragraph.
    EXPECT_EQ(recoveryText(GetParam().runs), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(RecoveryTexts, RecoveryText, ::testing::ValuesIn(RecoveryCases),
                         CaseName<RecoveryCase>);

} // namespace
