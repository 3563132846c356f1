// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <functional>

// System calls that count themselves and kill the process (SIGKILL, as a user's machine
// meets it) just before the call numbered killBefore; -1 never kills. Reading a folder's
// entries is neither counted nor a kill point.
struct CountedCalls
{
    static PosixCalls posix();
    static void reset(long killBefore);
    static long count();
};

enum class CutOffEnd { Killed, Finished, Failed };

// Runs body in a forked child whose counted calls kill it before call n. Failed when the
// child ended any other way than killed or by returning from body.
CutOffEnd RunCutOff(long n, const std::function<void()> &body);
