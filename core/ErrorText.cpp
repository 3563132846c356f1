// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ErrorText.h"

#include <cerrno>
#include <cstring>

// Related codes share one message; any other code is named by its number, so a code such as 1000
// gives "I/O error 1000".
std::string ioErrorMessage(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

// Codes listed here get the program's fixed Russian wording; any other goes to strerror, whose
// text follows the C library's current locale.
std::string errorReason(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return "Нет такого файла или папки";
    case ENOTDIR:
        return "Часть пути не является папкой";
    case ELOOP:
        return "Путь проходит через недопустимую символическую ссылку";
    case ENAMETOOLONG:
        return "Слишком длинное имя или путь";
    case EACCES:
        return "Нет прав доступа";
    case EPERM:
        return "Действие запрещено";
    case EROFS:
        return "Диск доступен только для чтения";
    case ENOSPC:
        return "На диске нет места";
    case EDQUOT:
        return "Превышена дисковая квота";
    case EIO:
        return "Ошибка ввода-вывода";
    default:
        return std::strerror(errorCode);
    }
}

std::string withFullStop(std::string_view message)
{
    // The last byte of a character beyond ASCII is above 127, so it counts as above ".".
    std::string text(message);
    // The cast keeps bytes above 127 from reading as negative where char is signed. A text ending
    // in ".", "!" (33) or ")" (41) gets no second mark; an empty one stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}
