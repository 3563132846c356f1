// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ErrorText.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// One errno value and the English message ioErrorMessage must return for it.
struct MessageCase
{
    std::string name;
    int errorCode;
    std::string expected;
};

// Each instantiated case runs once, named after its case name.
class IoErrorMessageTest : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(IoErrorMessageTest, MapsErrnoToTheProgramsMessage)
{
    EXPECT_EQ(ioErrorMessage(GetParam().errorCode), GetParam().expected);
}

// Several codes share one message. ENOTDIR, ENAMETOOLONG and EINVAL all give "Invalid filename".
// EMFILE (the process's limit) and ENFILE (the system's limit) both give "Too many open files".
// EACCES and EPERM both give "File access denied". Any other code, zero included, gives "I/O error
// " followed by its number. For example, EISDIR gives "I/O error 21" and EIO gives "I/O error 5",
// which are their values on Linux, so those two expectations depend on the platform's errno
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Errno, IoErrorMessageTest,
    ::testing::Values(
        MessageCase{.name = "Missing", .errorCode = ENOENT, .expected = "File not found"},
        MessageCase{.name = "NotAFolder", .errorCode = ENOTDIR, .expected = "Invalid filename"},
        MessageCase{
            .name = "NameTooLong", .errorCode = ENAMETOOLONG, .expected = "Invalid filename"},
        MessageCase{.name = "Invalid", .errorCode = EINVAL, .expected = "Invalid filename"},
        MessageCase{.name = "ProcessOutOfDescriptors",
                    .errorCode = EMFILE,
                    .expected = "Too many open files"},
        MessageCase{.name = "SystemOutOfDescriptors",
                    .errorCode = ENFILE,
                    .expected = "Too many open files"},
        MessageCase{.name = "Access", .errorCode = EACCES, .expected = "File access denied"},
        MessageCase{.name = "Permission", .errorCode = EPERM, .expected = "File access denied"},
        MessageCase{.name = "Other", .errorCode = EISDIR, .expected = "I/O error 21"},
        MessageCase{.name = "Hardware", .errorCode = EIO, .expected = "I/O error 5"},
        MessageCase{.name = "Zero", .errorCode = 0, .expected = "I/O error 0"}),
    [](const auto &info) { return info.param.name; });

// Same shape as MessageCase, checked against errorReason, which answers in Russian rather than
// English.
struct ReasonCase
{
    std::string name;
    int errorCode;
    std::string expected;
};

// Separate fixture, so the reasons' cases are named apart from the messages'.
class ErrorReasonTest : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(ErrorReasonTest, GivesTheReasonInTheProgramsLanguage)
{
    EXPECT_EQ(errorReason(GetParam().errorCode), GetParam().expected);
}

// Unlike ioErrorMessage, errorReason tells EACCES and EPERM apart and has its own text for ELOOP,
// EROFS, ENOSPC, EDQUOT and EIO. A code it has no text for, such as EISDIR, falls back to the C
// library's strerror. That expectation is computed at run time, so it follows the current locale
// rather than a fixed string.
INSTANTIATE_TEST_SUITE_P(
    Errno, ErrorReasonTest,
    ::testing::Values(
        ReasonCase{
            .name = "Missing", .errorCode = ENOENT, .expected = "Нет такого файла или папки"},
        ReasonCase{.name = "NotAFolder",
                   .errorCode = ENOTDIR,
                   .expected = "Часть пути не является папкой"},
        ReasonCase{.name = "LinkRefusedOrLooping",
                   .errorCode = ELOOP,
                   .expected = "Путь проходит через недопустимую символическую ссылку"},
        ReasonCase{.name = "NameTooLong",
                   .errorCode = ENAMETOOLONG,
                   .expected = "Слишком длинное имя или путь"},
        ReasonCase{.name = "Access", .errorCode = EACCES, .expected = "Нет прав доступа"},
        ReasonCase{.name = "Permission", .errorCode = EPERM, .expected = "Действие запрещено"},
        ReasonCase{
            .name = "ReadOnly", .errorCode = EROFS, .expected = "Диск доступен только для чтения"},
        ReasonCase{.name = "DiskFull", .errorCode = ENOSPC, .expected = "На диске нет места"},
        ReasonCase{.name = "Quota", .errorCode = EDQUOT, .expected = "Превышена дисковая квота"},
        ReasonCase{.name = "Hardware", .errorCode = EIO, .expected = "Ошибка ввода-вывода"},
        ReasonCase{.name = "Other", .errorCode = EISDIR, .expected = std::strerror(EISDIR)}),
    [](const auto &info) { return info.param.name; });

// A message and how withFullStop must end it.
struct FullStopCase
{
    std::string name;
    std::string message;
    std::string expected;
};

class WithFullStopTest : public ::testing::TestWithParam<FullStopCase>
{
};

// The test name gives the rule: a full stop is added only when the last character's code is above
// that of '.'.
TEST_P(WithFullStopTest, FollowsOnlyALastCharacterAboveTheFullStop)
{
    EXPECT_EQ(withFullStop(GetParam().message), GetParam().expected);
}

// '.' is 0x2E, so '/' at 0x2F is the nearest character that still gets a dot. Letters, digits, ':'
// and '~' are higher and also get one. '!', ')', '\'', ',', '-', space and line feed are lower,
// and '.' is equal, so those messages stay as they are. In UTF-8 a Cyrillic letter or an emoji
// ends in a byte of 0x80 or more, above '.' when taken as unsigned, so those messages get a dot
// too. An empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    LastCharacter, WithFullStopTest,
    ::testing::Values(
        FullStopCase{.name = "Letter", .message = "File not found", .expected = "File not found."},
        FullStopCase{.name = "Digit", .message = "I/O error 21", .expected = "I/O error 21."},
        FullStopCase{.name = "SlashJustAbove", .message = "a/", .expected = "a/."},
        FullStopCase{.name = "Colon", .message = "Path:", .expected = "Path:."},
        FullStopCase{.name = "Tilde", .message = "a~", .expected = "a~."},
        FullStopCase{.name = "CyrillicLetter", .message = "Ошибка", .expected = "Ошибка."},
        FullStopCase{.name = "BeyondTheBasicPlane", .message = "a😀", .expected = "a😀."},
        FullStopCase{.name = "FullStop", .message = "Done.", .expected = "Done."},
        FullStopCase{.name = "ExclamationMark", .message = "Stop!", .expected = "Stop!"},
        FullStopCase{.name = "ClosingParenthesis", .message = "(x)", .expected = "(x)"},
        FullStopCase{.name = "Apostrophe", .message = "'12a'", .expected = "'12a'"},
        FullStopCase{.name = "Comma", .message = "a,", .expected = "a,"},
        FullStopCase{.name = "Hyphen", .message = "a-", .expected = "a-"},
        FullStopCase{.name = "Blank", .message = "a ", .expected = "a "},
        FullStopCase{.name = "LineFeed", .message = "a\n", .expected = "a\n"},
        FullStopCase{.name = "Empty", .message = "", .expected = ""}),
    [](const auto &info) { return info.param.name; });

} // namespace
