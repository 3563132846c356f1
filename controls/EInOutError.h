// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// A folder that cannot be entered or read: carries the program's message for the errno.
class EInOutError : public std::runtime_error
{
public:
    explicit EInOutError(int errorCode);

    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};
