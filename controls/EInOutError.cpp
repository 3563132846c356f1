// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/EInOutError.h"

#include <cerrno>

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(messageFor(errorCode)), m_errorCode(errorCode)
{}

std::string EInOutError::messageFor(int errorCode)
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
