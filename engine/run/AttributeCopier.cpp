// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/AttributeCopier.h"

#include <cerrno>
#include <cstring>

namespace {

// Reads into buffer, growing it to what the kernel asks for; the length read, or -1 with
// errno. An attribute may grow between the size query and the read, so that is retried.
template <typename Read> ssize_t readGrowing(std::vector<char> &buffer, const Read &read)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!buffer.empty()) {
            const ssize_t got = read(buffer.data(), buffer.size());
            if (got >= 0 || errno != ERANGE)
                return got;
        }
        const ssize_t needed = read(nullptr, 0);
        if (needed <= 0)
            return needed;
        buffer.resize(size_t(needed));
    }
    errno = ERANGE;
    return -1;
}

} // namespace

AttributeCopier::AttributeCopier(const PosixCalls &calls) : m_calls(calls) {}

void AttributeCopier::copy(int in, int out)
{
    const ssize_t listed = readGrowing(
        m_names, [&](char *list, size_t size) { return m_calls.flistxattr(in, list, size); });
    if (listed <= 0)
        return;
    for (const char *name = m_names.data(); name < m_names.data() + listed;
         name += std::strlen(name) + 1) {
        const ssize_t length = readGrowing(m_value, [&](char *value, size_t size) {
            return m_calls.fgetxattr(in, name, value, size);
        });
        if (length >= 0)
            m_calls.fsetxattr(out, name, m_value.data(), size_t(length), 0);
    }
}
