// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/RunRecord.h"

#include "RecordText.h"
#include "engine/journal/SealedText.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Names are bytes: a newline, a colon after digits, a byte that is not UTF-8. The targets are
// the rule's names, as a run's are.
RunRecord sampleRecord()
{
    RunRecord record;
    record.runId = "0123456789abcdef";
    record.deleteSource = true;
    record.rule.Prefix = "n:\n";
    record.rule.Start = 8;
    record.rule.Count = 4;
    record.destFolder = "/other dir/";
    record.sources = {"/photos/a\nb.jpg", "/photos/12:x", "/photos/\xff\xfe.jpg", "/photos/c"};
    record.targets = {"/other dir/n:\n08.jpg", "/other dir/n:\n09", "/other dir/n:\n10.jpg",
                      "/other dir/n:\n11"};
    record.sourceIds = {{2049, 77, 5, 1700000000123456789}, {}, {1, 2, 0, -5}, {3, 4, 9, 10}};
    record.unrelated = {{1, {2049, 99, 3, 42}, {"/t/info/2.trashinfo", "/t/files/2"}, 0},
                        {2, {}, {}, EXDEV}};
    record.plan.steps = {
        {RunStepKind::Transfer, 1, NoGuard}, {RunStepKind::Transfer, 2, 0}, {RunStepKind::Ring, 0}};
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

// Cut within its first copy, a text is refused; cut later, the first copy is whole.
TEST(RunRecord, ReadsATruncatedTextOnlyFromAWholeCopy)
{
    const auto text = EncodeRunRecord(sampleRecord());
    const auto secondCopy = text.find("QUILLORY-RUN", 1);
    ASSERT_EQ(secondCopy, text.size() / 2);
    for (std::size_t size = 0; size < text.size(); ++size) {
        RunRecord read;
        EXPECT_EQ(DecodeRunRecord(text.substr(0, size), read), size >= secondCopy)
            << "cut at " << size;
    }
}

// Every single byte changed anywhere leaves one copy to read, and it reads as written.
TEST(RunRecord, ReadsTheIntactCopyPastAnyChangedByte)
{
    const auto text = EncodeRunRecord(sampleRecord());
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto changed = text;
        changed[at] = char(changed[at] ^ 0x21);
        RunRecord read;
        ASSERT_TRUE(DecodeRunRecord(changed, read)) << "changed at " << at;
        expectSame(read, sampleRecord());
    }
}

// Written in one buffer, a record's text is its body sealed: the header, the body, and both
// again. Numbers at their widest and long Trash paths outgrow the room reserved for them.
TEST(RunRecord, WritesInOnePassTheTextItsBodySealsTo)
{
    auto wide = sampleRecord();
    for (auto &id : wide.sourceIds)
        id = {~0ull, ~0ull, INT64_MIN, INT64_MIN};
    wide.unrelated[0].entry.infoPath = std::string(5000, 'i');
    wide.unrelated[1].entry.filePath = std::string(7000, 'f');
    for (const auto &record : {sampleRecord(), wide}) {
        const auto body = EncodeRunRecordBody(record);
        const auto text = EncodeRunRecord(record);
        EXPECT_EQ(text, SealRunRecord(body));
        const auto header = text.substr(0, text.find('\n') + 1);
        EXPECT_EQ(text, header + body + header + body);
    }
}

// Each copy's header gives the version, the body's length and its FNV-1a checksum.
TEST(SealedText, SealsTheBodyTwiceUnderItsLengthAndChecksum)
{
    const std::string body = "line one\nline two\n";
    std::uint64_t sum = 0xcbf29ce484222325ull;
    for (const unsigned char c : body)
        sum = (sum ^ c) * 0x100000001b3ull;
    const auto header = "MAGIC 7 " + std::to_string(body.size()) + " " + std::to_string(sum) + "\n";
    EXPECT_EQ(SealText("MAGIC", 7, body), header + body + header + body);
    std::string inPlace = body;
    SealTextInPlace(inPlace, "MAGIC", 7);
    EXPECT_EQ(inPlace, header + body + header + body);
}

struct RefusesOtherVersionsAndIndexesOutsideTheRunCase
{
    const char *name;
    std::string from, to;
};

const RefusesOtherVersionsAndIndexesOutsideTheRunCase
    RefusesOtherVersionsAndIndexesOutsideTheRunCases[] = {
        {.name = "another version", .from = "QUILLORY-RUN 3 ", .to = "QUILLORY-RUN 4 "},
        {.name = "a step past the last position", .from = "s 0 1 -1\n", .to = "s 0 9 -1\n"},
        {.name = "a ring member past the last position", .from = "r 2 0 3\n", .to = "r 2 0 4\n"},
        {.name = "an unknown step kind", .from = "s 0 1 -1\n", .to = "s 7 1 -1\n"},
        {.name = "a ring of one", .from = "r 2 0 3\n", .to = "r 1 0\n"},
        {.name = "an empty ring", .from = "r 2 0 3\n", .to = "r 0\n"},
        {.name = "a guard outside the groups", .from = "s 0 2 0\n", .to = "s 0 2 7\n"},
        {.name = "a negative guard", .from = "s 0 2 0\n", .to = "s 0 2 -5\n"},
        {.name = "a ring turned twice", .from = "s 0 2 0\n", .to = "s 2 0 -1\n"},
        {.name = "a position reached twice", .from = "s 0 2 0\n", .to = "s 0 1 -1\n"},
        {.name = "a position never reached", .from = "s 0 2 0\n", .to = "s 1 0 -1\n"},
        {.name = "a group without a member",
         .from = "i 16:0123456789abcdef 1 3\n",
         .to = "i 16:0123456789abcdef 1 4\n"},
};

class RefusesOtherVersionsAndIndexesOutsideTheRun
    : public ::testing::Test,
      public ::testing::WithParamInterface<RefusesOtherVersionsAndIndexesOutsideTheRunCase>
{
};

TEST_P(RefusesOtherVersionsAndIndexesOutsideTheRun, Case)
{
    const RefusesOtherVersionsAndIndexesOutsideTheRunCase &c = GetParam();
    auto changed = EncodeRunRecord(sampleRecord());
    // Both copies change alike, and their checksums are made to match, as a person's edit
    // or a program's own fault would leave them.
    changed = ChangeBothCopies(changed, c.from, c.to);
    ASSERT_FALSE(changed.empty());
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
    EXPECT_EQ(RunTempPath(record, 2), "/other dir/.quillory-0123456789abcdef-2");
    EXPECT_EQ(RunAsidePath(record, 0), "/photos/.quillory-0123456789abcdef-r0");
}

} // namespace

namespace {

TEST(RunRecord, RefusesAHugeRingWithoutTryingToHoldIt)
{
    const auto text = ChangeBothCopies(EncodeRunRecord(sampleRecord()), "r 2 0 3\n",
                                       "r 18446744073709551615 0 3\n");
    ASSERT_FALSE(text.empty());
    RunRecord read;
    EXPECT_FALSE(DecodeRunRecord(text, read));
}

} // namespace

namespace {

// Five files renumbered one up in their folder: a chain run from its free end, each step
// guarded by the file that bears its target.
RunRecord chainRecord()
{
    RunRecord record;
    record.runId = "00000000000000c5";
    record.rule.Prefix = "f";
    record.rule.Start = 1;
    record.rule.Count = 5;
    record.destFolder = "/d/";
    for (int i = 0; i < 5; ++i) {
        record.sources.push_back("/d/f" + std::to_string(i));
        record.targets.push_back("/d/f" + std::to_string(i + 1));
        record.sourceIds.push_back({7, std::uint64_t(100 + i), 0, 0});
        record.plan.groupOf.push_back(i);
    }
    record.plan.groupCount = 5;
    record.plan.steps = {{RunStepKind::Transfer, 4, NoGuard}};
    for (int i = 3; i >= 0; --i)
        record.plan.steps.push_back({RunStepKind::Transfer, std::size_t(i), i + 1});
    return record;
}

// A source is the bytes it shares with the one before and the rest; its device and inode
// steps from the ones before.
TEST(RunRecord, WritesAChainsStepsAsOneLineAndReadsThemBack)
{
    const auto record = chainRecord();
    const auto body = EncodeRunRecordBody(record);
    EXPECT_NE(body.find("p 0 0 2:f0 0 7 100 0 0\np 0 1 1:1 0 0 1 0 0\n"), std::string::npos);
    EXPECT_NE(body.find("s 0 4 -1\nn 0 3 4 -1 4 -1\nend\n"), std::string::npos);
    RunRecord read;
    ASSERT_TRUE(DecodeRunRecord(EncodeRunRecord(record), read));
    expectSame(read, record);
}

TEST(RunRecord, WritesStepsWithoutGuardsInOrderAsOneLine)
{
    auto record = chainRecord();
    record.rule.Prefix = "g";
    for (std::size_t i = 0; i < 5; ++i) {
        record.targets[i] = "/d/g" + std::to_string(i + 1);
        record.plan.steps[i] = {RunStepKind::Transfer, i, NoGuard};
    }
    EXPECT_NE(EncodeRunRecordBody(record).find("\nn 0 0 5 1 -1 0\nend\n"), std::string::npos);
    RunRecord read;
    ASSERT_TRUE(DecodeRunRecord(EncodeRunRecord(record), read));
    expectSame(read, record);
}

// A chain's record with one of its lines changed: the second position's, or its run of steps.
struct RefusesAChainLineOutsideTheRunCase
{
    const char *name;
    std::string from, to;
};

const std::string secondPosition = "p 0 1 1:1 0 0 1 0 0\n", stepRun = "n 0 3 4 -1 4 -1\n";

const RefusesAChainLineOutsideTheRunCase RefusesAChainLineOutsideTheRunCases[] = {
    {.name = "more bytes shared than the name before has",
     .from = secondPosition,
     .to = "p 0 3 1:1 0 0 1 0 0\n"},
    {.name = "a group before the first position",
     .from = secondPosition,
     .to = "p 0 1 1:1 2 0 1 0 0\n"},
    {.name = "a folder outside the table", .from = secondPosition, .to = "p 1 1 1:1 0 0 1 0 0\n"},
    // A target follows from the rule, so no position may come before it.
    {.name = "a position before the rule",
     .from = "g 1:f 1 5 0 0: 3:/d/\nf 3:/d/ 0 0 0\np 0 0 2:f0 0 7 100 0 0\n",
     .to = "f 3:/d/ 0 0 0\np 0 0 2:f0 0 7 100 0 0\ng 1:f 1 5 0 0: 3:/d/\n"},
    {.name = "steps past the last position", .from = stepRun, .to = "n 0 5 4 -1 4 -1\n"},
    {.name = "steps below the first position", .from = stepRun, .to = "n 0 3 5 -1 4 -1\n"},
    {.name = "more steps than positions",
     .from = stepRun,
     .to = "n 0 3 18446744073709551615 -1 4 -1\n"},
    {.name = "a run of one step", .from = stepRun, .to = "n 0 3 1 -1 4 -1\n"},
    {.name = "steps two positions apart", .from = stepRun, .to = "n 0 3 4 -2 4 -1\n"},
    {.name = "a run of rings", .from = stepRun, .to = "n 2 3 4 -1 4 -1\n"},
    {.name = "a guard past the last group", .from = stepRun, .to = "n 0 3 4 -1 4 1\n"},
    {.name = "a guard below the first group", .from = stepRun, .to = "n 0 3 4 -1 4 -2\n"},
    {.name = "a huge guard step", .from = stepRun, .to = "n 0 3 4 -1 4 -9223372036854775807\n"},
    {.name = "no guard that steps", .from = stepRun, .to = "n 0 3 4 -1 -1 1\n"},
};

class RefusesAChainLineOutsideTheRun
    : public ::testing::Test,
      public ::testing::WithParamInterface<RefusesAChainLineOutsideTheRunCase>
{
};

TEST_P(RefusesAChainLineOutsideTheRun, Case)
{
    const auto &c = GetParam();
    const auto text = ChangeBothCopies(EncodeRunRecord(chainRecord()), c.from, c.to);
    ASSERT_FALSE(text.empty());
    RunRecord read;
    EXPECT_FALSE(DecodeRunRecord(text, read));
}

INSTANTIATE_TEST_SUITE_P(RunRecord, RefusesAChainLineOutsideTheRun,
                         ::testing::ValuesIn(RefusesAChainLineOutsideTheRunCases),
                         CaseName<RefusesAChainLineOutsideTheRunCase>);

// A journal that a run of the version before left when it was cut off, each target written
// whole and each step on its own line, is still finished.
TEST(RunRecord, ReadsAJournalOfTheVersionBefore)
{
    const std::string body = "i 16:00000000000000c5 1 2\n"
                             "g 1:f 1 2 0 0: 3:/d/\n"
                             "f 3:/d/ 7 8 9\n"
                             "p 0 2:f0 0 2:f1 0 7 100 0 0\n"
                             "p 0 2:f1 0 2:f2 1 7 101 0 0\n"
                             "s 0 1 -1\n"
                             "s 0 0 1\n"
                             "end\n";
    RunRecord read;
    ASSERT_TRUE(DecodeRunRecord(SealText("QUILLORY-RUN", 2, body), read));
    EXPECT_EQ(read.sources, (std::vector<std::string>{"/d/f0", "/d/f1"}));
    EXPECT_EQ(read.targets, (std::vector<std::string>{"/d/f1", "/d/f2"}));
    ASSERT_EQ(read.plan.steps.size(), 2u);
    EXPECT_EQ(read.plan.steps[1].guard, 1);
    EXPECT_FALSE(DecodeRunRecord(SealText("QUILLORY-RUN", 3, body), read));
}

} // namespace

namespace {

// The rule's count sizes the lists a journal is read into only as far as its text could fill
// them: a forged count holds nothing huge.
TEST(RunRecord, ReadsAForgedHugeCountWithoutHoldingIt)
{
    const auto text = ChangeBothCopies(EncodeRunRecord(sampleRecord()), "g 3:n:\n 8 4 ",
                                       "g 3:n:\n 8 2147483647 ");
    ASSERT_FALSE(text.empty());
    RunRecord read;
    EXPECT_NO_THROW(DecodeRunRecord(text, read));
    EXPECT_LE(read.sources.capacity(), text.size());
}

} // namespace
