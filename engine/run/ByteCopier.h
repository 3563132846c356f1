// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <sys/types.h>
#include <vector>

struct stat;

// Copies an open file's bytes into another, in the kernel where the volumes allow it, else
// through one buffer kept for the whole run; every call goes through the run's system calls.
class ByteCopier
{
public:
    explicit ByteCopier(const PosixCalls &calls);

    // Copies all of in to out, then gives out source's permission bits and times.
    int fill(int in, const struct stat &source, int out);

private:
    int copyData(int in, int out, off_t size);

    const PosixCalls &m_calls;
    std::vector<char> m_buffer;
};
