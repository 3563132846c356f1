// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/PosixCalls.h"

#include "support/CaseName.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One answer of a scripted write: put > 0 takes up to that many bytes, 0 takes none, and
// a negative put fails with error.
struct WriteAnswer
{
    // Bytes this call takes. When positive, it is capped at the size asked.
    ssize_t put;
    int error = 0;
};

// Injected calls cannot capture, so the script and what it took live here.
std::vector<WriteAnswer> script;
// Concatenation of the bytes every scripted call took, in call order.
std::string written;
// Counts every call, failing ones included; it also indexes the script.
int writeCalls = 0;

ssize_t scriptedWrite(int, const void *buffer, size_t size)
{
    const auto step = std::size_t(writeCalls++);
    // Calls past the end of the script take the whole size asked.
    const WriteAnswer answer = step < script.size() ? script[step] : WriteAnswer{ssize_t(size)};
    if (answer.put < 0) {
        errno = answer.error;
        return -1;
    }
    const auto taken = std::min(std::size_t(answer.put), size);
    written.append(static_cast<const char *>(buffer), taken);
    return ssize_t(taken);
}

struct WriteAllCase
{
    const char *name;
    std::string data;
    std::vector<WriteAnswer> answers;
    int error;
    int calls;
};

// Short writes of 3, 1 and 2 leave 4 bytes for a fourth call past the script. Two EINTR answers
// are retried and counted as calls. A call that takes 0 after 2 bytes ends in EIO after two calls.
// Empty data makes no call, so the scripted EIO is never reached.
const WriteAllCase writeAllCases[] = {
    {"one write takes all", "0123456789", {}, 0, 1},
    {"short writes are continued", "0123456789", {{3}, {1}, {2}}, 0, 4},
    {"interrupted writes are retried", "0123456789", {{-1, EINTR}, {4}, {-1, EINTR}}, 0, 4},
    {"a write that takes nothing fails", "0123456789", {{2}, {0}}, EIO, 2},
    {"a failing write reports its error", "0123456789", {{5}, {-1, ENOSPC}}, ENOSPC, 2},
    {"nothing to write asks nothing", "", {{-1, EIO}}, 0, 0},
};

class WriteAllTest : public testing::TestWithParam<WriteAllCase>
{
};

TEST_P(WriteAllTest, WritesEachByteOnceInOrder)
{
    const auto &c = GetParam();
    script = c.answers;
    written.clear();
    writeCalls = 0;
    // Only write is replaced. Descriptor 3 is passed through but never used by the scripted write.
    auto calls = PosixCalls::system();
    calls.write = scriptedWrite;
    EXPECT_EQ(WriteAll(calls, 3, c.data.data(), c.data.size()), c.error);
    EXPECT_EQ(writeCalls, c.calls);
    // Even on failure, what was taken must be a prefix of the data: no byte is skipped or
    // repeated.
    EXPECT_TRUE(c.data.starts_with(written)) << written;
    if (c.error == 0) {
        EXPECT_EQ(written, c.data);
    }
}

INSTANTIATE_TEST_SUITE_P(PosixCalls, WriteAllTest, testing::ValuesIn(writeAllCases),
                         CaseName<WriteAllCase>);

// Each statfs stub reports only an f_type, which is the field KeepsInodes is judged on here.
int statfsFuse(const char *, struct statfs *buffer)
{
    *buffer = {};
    buffer->f_type = 0x65735546;
    return 0;
}

int statfsExt4(const char *, struct statfs *buffer)
{
    *buffer = {};
    buffer->f_type = 0xEF53;
    return 0;
}

int statfsFails(const char *, struct statfs *)
{
    errno = EACCES;
    // When statfs fails, KeepsInodes is expected to answer true.
    return -1;
}

struct KeepsInodesCase
{
    const char *name;
    int (*statfs)(const char *, struct statfs *);
    bool keeps;
};

const KeepsInodesCase keepsInodesCases[] = {
    {"a FUSE volume may number files anew", statfsFuse, false},
    {"a kernel volume keeps them", statfsExt4, true},
    {"a volume that cannot be asked is taken to keep them", statfsFails, true},
};

class KeepsInodesTest : public testing::TestWithParam<KeepsInodesCase>
{
};

TEST_P(KeepsInodesTest, ToldByTheKindOfVolume)
{
    const auto &c = GetParam();
    auto calls = PosixCalls::system();
    calls.statfs = c.statfs;
    EXPECT_EQ(KeepsInodes(calls, "/"), c.keeps);
}

INSTANTIATE_TEST_SUITE_P(PosixCalls, KeepsInodesTest, testing::ValuesIn(keepsInodesCases),
                         CaseName<KeepsInodesCase>);

} // namespace
