// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/EInOutError.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// The message of the EInOutError that action throws, or "no error".
inline std::string ioErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EInOutError &error) {
        return error.what();
    }
    return "no error";
}

// Expects statement to throw EInOutError with exactly this message.
#define EXPECT_IO_ERROR(statement, message) EXPECT_EQ(ioErrorOf([&] { statement; }), message)
