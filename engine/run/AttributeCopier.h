// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <vector>

// Carries an open file's extended attributes to another: user.*, security.* and trusted.*
// where the caller may write them, and POSIX ACLs (system.posix_acl_access), as cp -a does.
// Buffers are kept for the whole run.
class AttributeCopier
{
public:
    explicit AttributeCopier(const PosixCalls &calls);

    // Best effort: an attribute that cannot be read, or that the destination refuses, is
    // left out and the copy goes on, as the copy's content does not depend on it.
    void copy(int in, int out);

private:
    const PosixCalls &m_calls;
    std::vector<char> m_names;
    std::vector<char> m_value;
};
