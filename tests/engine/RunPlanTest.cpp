// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/RunPlan.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// A plan in short: T<position>[/<guard group>], L<position>, R<positions>.
std::string describe(const RunPlan &plan)
{
    // Steps are separated by single spaces. A ring step's index points into plan.rings, and its
    // members are written one after another, so "R012" is the ring of positions 0, 1 and 2. A
    // guard is written only when the step has one.
    std::string text;
    for (const auto &step : plan.steps) {
        if (!text.empty())
            text += ' ';
        switch (step.kind) {
        case RunStepKind::Transfer:
            text += 'T' + std::to_string(step.index);
            if (step.guard != NoGuard)
                text += '/' + std::to_string(step.guard);
            break;
        case RunStepKind::LeaveInPlace:
            text += 'L' + std::to_string(step.index);
            break;
        case RunStepKind::Ring:
            text += 'R';
            for (const auto i : plan.rings[step.index])
                text += std::to_string(i);
            break;
        }
    }
    return text;
}

struct OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCase
{
    const char *name;
    std::vector<std::string> sources, targets;
    bool deleteSource;
    std::string expected;
};

// A guard is the group of the file that bears a step's target name when the step runs. In the
// renumber cases each source is its own group, so the group matches its position. In "renumber
// up", position 2's target is free, so it goes first, and T1/2 then waits on the file at position
// 2. In "chain into an unrelated file", x is no source, so T1 needs no guard. A swap or a ring has
// no free end and becomes a single R step.
const OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCase
    OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCases[] = {
        {.name = "no collisions keep list order",
         .sources = {"a", "b", "c"},
         .targets = {"x", "y", "z"},
         .deleteSource = true,
         .expected = "T0 T1 T2"},
        {.name = "renumber up runs backwards",
         .sources = {"1", "2", "3"},
         .targets = {"2", "3", "4"},
         .deleteSource = true,
         .expected = "T2 T1/2 T0/1"},
        {.name = "renumber down runs forwards",
         .sources = {"2", "3", "4"},
         .targets = {"1", "2", "3"},
         .deleteSource = true,
         .expected = "T0 T1/0 T2/1"},
        {.name = "swap",
         .sources = {"a", "b"},
         .targets = {"b", "a"},
         .deleteSource = true,
         .expected = "R01"},
        {.name = "ring of three",
         .sources = {"a", "b", "c"},
         .targets = {"b", "c", "a"},
         .deleteSource = true,
         .expected = "R012"},
        {.name = "ring next to a chain",
         .sources = {"a", "b", "c", "d"},
         .targets = {"b", "a", "d", "e"},
         .deleteSource = true,
         .expected = "T3 T2/3 R01"},
        {.name = "target is the source itself",
         .sources = {"a", "b"},
         .targets = {"a", "a2"},
         .deleteSource = true,
         .expected = "L0 T1"},
        {.name = "chain into an unrelated file",
         .sources = {"a", "b"},
         .targets = {"b", "x"},
         .deleteSource = true,
         .expected = "T1 T0/1"},
        {.name = "move: a second listing runs after the first",
         .sources = {"a", "a"},
         .targets = {"x", "y"},
         .deleteSource = true,
         .expected = "T0 T1"},
        {.name = "move: a second listing after one that stays",
         .sources = {"a", "a"},
         .targets = {"a", "y"},
         .deleteSource = true,
         .expected = "L0 T1"},
        {.name = "copy: a second listing copies again",
         .sources = {"a", "a"},
         .targets = {"x", "y"},
         .deleteSource = false,
         .expected = "T0 T1"},
        {.name = "move: a second listing that closes a ring",
         .sources = {"a", "b", "a"},
         .targets = {"x", "a", "b"},
         .deleteSource = true,
         .expected = "T0 R21"},
        {.name = "move: a ring's later listings run after it",
         .sources = {"a", "a", "b"},
         .targets = {"b", "x", "a"},
         .deleteSource = true,
         .expected = "R02 T1"},
        {.name = "copy: every listing runs before the name is overwritten",
         .sources = {"b", "a", "a"},
         .targets = {"c", "b", "x"},
         .deleteSource = false,
         .expected = "T0 T1/0 T2"},
        {.name = "copy: a ring's other listings run before the ring",
         .sources = {"a", "a", "b"},
         .targets = {"b", "x", "a"},
         .deleteSource = false,
         .expected = "T1 R02"},
        {.name = "copy: a ring waits for what its listings name",
         .sources = {"a", "a", "b", "c"},
         .targets = {"b", "c", "a", "y"},
         .deleteSource = false,
         .expected = "T3 T1/2 R02"},
};

class OrdersChainsFromTheFreeEndAndLeavesRingsToOneStep
    : public ::testing::Test,
      public ::testing::WithParamInterface<OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCase>
{
};

// Only the short form is compared, so a case fixes the order of steps, the guards and the members
// of each ring, but not the group numbers.
TEST_P(OrdersChainsFromTheFreeEndAndLeavesRingsToOneStep, Case)
{
    const OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCase &c = GetParam();
    EXPECT_EQ(describe(PlanRun(c.sources, c.targets, c.deleteSource)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    PlanRun, OrdersChainsFromTheFreeEndAndLeavesRingsToOneStep,
    ::testing::ValuesIn(OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCases),
    CaseName<OrdersChainsFromTheFreeEndAndLeavesRingsToOneStepCase>);

TEST(PlanRun, GroupsListingsOfTheSameFile)
{
    // Groups are numbered in the order a file is first listed: a gets 0, b gets 1, and the second
    // listing of a joins group 0, so there are two groups for three positions.
    const auto plan = PlanRun({"a", "b", "a"}, {"x", "y", "z"}, false);
    EXPECT_EQ(plan.groupOf, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(plan.groupCount, 2);
}

// A key is its folder's number and a name: one name in two folders is two files, and a
// name copied into the list matches the same name kept as a view.
TEST(PlanRun, KeysTellFoldersApartAndCopiesFromViews)
{
    // The keys (0,a) and (1,a) are different files, so there are three groups. Position 0's target
    // (1,a) is the file at position 1, whose target b is free, so T1 goes first and T0 waits on
    // group 1. Position 2's target is the copied name c in the same folder, so it stays in place
    // as L2.
    NameKeys sources, targets;
    sources.add(0, "a");
    sources.add(1, "a");
    sources.addCopy(1, std::string("c"));
    targets.add(1, "a");
    targets.add(1, "b");
    targets.add(1, "c");
    const auto plan = PlanRun(sources, targets, true);
    EXPECT_EQ(plan.groupCount, 3);
    EXPECT_EQ(describe(plan), "T1 T0/1 L2");
}

TEST(PlanRun, LongChainsAndRingsPlanInOnePass)
{
    // With 20000 positions, the plan has to handle chains and rings far longer than any of the
    // table cases.
    constexpr int count = 20000;
    std::vector<std::string> sources, up, around;
    for (int i = 0; i < count; ++i) {
        sources.push_back(std::to_string(i));
        up.push_back(std::to_string(i + 1));
        around.push_back(std::to_string((i + 1) % count));
    }
    const auto chain = PlanRun(sources, up, true);
    ASSERT_EQ(chain.steps.size(), std::size_t(count));
    // Only the last position's target, 20000, is nobody's source, so the chain starts there and
    // ends at position 0.
    EXPECT_EQ(chain.steps.front().index, std::size_t(count - 1));
    EXPECT_EQ(chain.steps.back().index, 0u);
    EXPECT_TRUE(chain.rings.empty());

    // The modulo sends the last position's target back to "0", which closes every position into a
    // single ring.
    const auto ring = PlanRun(sources, around, true);
    ASSERT_EQ(ring.rings.size(), 1u);
    EXPECT_EQ(ring.rings[0].size(), std::size_t(count));
}

} // namespace
