// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunRecord.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Names are bytes: a newline, a colon after digits, a byte that is not UTF-8.
RunRecord sampleRecord()
{
    RunRecord record;
    record.runId = "0123456789abcdef";
    record.deleteSource = true;
    record.sources = {"/photos/a\nb.jpg", "/photos/12:x", "/photos/\xff\xfe.jpg", "/photos/c"};
    record.targets = {"/photos/1.jpg", "/other dir/2", "/other dir/sub/3.jpg", "/photos/a\nb.jpg"};
    record.sourceIds = {{2049, 77, 5, 1700000000123456789}, {}, {1, 2, 0, -5}, {3, 4, 9, 10}};
    record.unrelated = {{1, {2049, 99, 3, 42}, {"/t/info/2.trashinfo", "/t/files/2"}, 0},
                        {2, {}, {}, EXDEV}};
    record.plan.steps = {{RunStepKind::Transfer, 1, NoGuard},
                         {RunStepKind::Transfer, 2, 0},
                         {RunStepKind::Ring, 0},
                         {RunStepKind::LeaveInPlace, 3}};
    record.plan.rings = {{0, 3}};
    record.plan.groupOf = {0, 1, 2, 0};
    record.plan.groupCount = 3;
    return record;
}

void expectSame(const RunRecord &a, const RunRecord &b)
{
    EXPECT_EQ(a.runId, b.runId);
    EXPECT_EQ(a.deleteSource, b.deleteSource);
    EXPECT_EQ(a.sources, b.sources);
    EXPECT_EQ(a.targets, b.targets);
    EXPECT_EQ(a.sourceIds, b.sourceIds);
    ASSERT_EQ(a.unrelated.size(), b.unrelated.size());
    for (std::size_t u = 0; u < a.unrelated.size(); ++u) {
        EXPECT_EQ(a.unrelated[u].position, b.unrelated[u].position);
        EXPECT_EQ(a.unrelated[u].identity, b.unrelated[u].identity);
        EXPECT_EQ(a.unrelated[u].entry, b.unrelated[u].entry);
        EXPECT_EQ(a.unrelated[u].error, b.unrelated[u].error);
    }
    ASSERT_EQ(a.plan.steps.size(), b.plan.steps.size());
    for (std::size_t s = 0; s < a.plan.steps.size(); ++s) {
        EXPECT_EQ(a.plan.steps[s].kind, b.plan.steps[s].kind);
        EXPECT_EQ(a.plan.steps[s].index, b.plan.steps[s].index);
        EXPECT_EQ(a.plan.steps[s].guard, b.plan.steps[s].guard);
    }
    EXPECT_EQ(a.plan.rings, b.plan.rings);
    EXPECT_EQ(a.plan.groupOf, b.plan.groupOf);
    EXPECT_EQ(a.plan.groupCount, b.plan.groupCount);
}

TEST(RunRecord, ReadsBackWhatItWrote)
{
    const auto record = sampleRecord();
    RunRecord read;
    ASSERT_TRUE(DecodeRunRecord(EncodeRunRecord(record), read));
    expectSame(read, record);
}

TEST(RunRecord, RefusesEveryTruncatedText)
{
    const auto text = EncodeRunRecord(sampleRecord());
    for (std::size_t size = 0; size < text.size(); ++size) {
        RunRecord read;
        EXPECT_FALSE(DecodeRunRecord(text.substr(0, size), read)) << "cut at " << size;
    }
}

struct RefusesOtherVersionsAndIndexesOutsideTheRunCase
{
    const char *name;
    std::string from, to;
};

const RefusesOtherVersionsAndIndexesOutsideTheRunCase
    RefusesOtherVersionsAndIndexesOutsideTheRunCases[] = {
        {.name = "another version", .from = "QUILLORY-RUN 1\n", .to = "QUILLORY-RUN 2\n"},
        {.name = "a step past the last position", .from = "s 0 1 -1\n", .to = "s 0 9 -1\n"},
        {.name = "a ring member past the last position", .from = "r 2 0 3\n", .to = "r 2 0 4\n"},
        {.name = "an unknown step kind", .from = "s 0 1 -1\n", .to = "s 7 1 -1\n"},
};

class RefusesOtherVersionsAndIndexesOutsideTheRun
    : public ::testing::Test,
      public ::testing::WithParamInterface<RefusesOtherVersionsAndIndexesOutsideTheRunCase>
{
};

TEST_P(RefusesOtherVersionsAndIndexesOutsideTheRun, Case)
{
    const RefusesOtherVersionsAndIndexesOutsideTheRunCase &c = GetParam();
    const auto text = EncodeRunRecord(sampleRecord());
    auto changed = text;
    const auto at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, c.from.size(), c.to);
    RunRecord read;
    EXPECT_FALSE(DecodeRunRecord(changed, read));
}

INSTANTIATE_TEST_SUITE_P(RunRecord, RefusesOtherVersionsAndIndexesOutsideTheRun,
                         ::testing::ValuesIn(RefusesOtherVersionsAndIndexesOutsideTheRunCases),
                         CaseName<RefusesOtherVersionsAndIndexesOutsideTheRunCase>);

TEST(RunRecord, HiddenNamesFollowFromTheRunAndThePosition)
{
    const auto record = sampleRecord();
    EXPECT_EQ(RunTempPath(record, 1), "/other dir/.quillory-0123456789abcdef-1");
    EXPECT_EQ(RunTempPath(record, 2), "/other dir/sub/.quillory-0123456789abcdef-2");
    EXPECT_EQ(RunAsidePath(record, 0), "/photos/.quillory-0123456789abcdef-r0");
}

} // namespace

namespace {

TEST(RunRecord, RefusesAHugeRingWithoutTryingToHoldIt)
{
    auto text = EncodeRunRecord(sampleRecord());
    const std::string ring = "r 2 0 3\n";
    const auto at = text.find(ring);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, ring.size(), "r 18446744073709551615 0 3\n");
    RunRecord read;
    EXPECT_FALSE(DecodeRunRecord(text, read));
}

} // namespace
