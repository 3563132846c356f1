// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunPlan.h"

#include <gtest/gtest.h>

namespace {

// A plan in short: T<position>[/<guard group>], L<position>, R<positions>.
std::string describe(const RunPlan &plan)
{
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

TEST(PlanRun, OrdersChainsFromTheFreeEndAndLeavesRingsToOneStep)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> sources, targets;
        bool deleteSource;
        std::string expected;
    };
    const Case cases[] = {
        {"no collisions keep list order", {"a", "b", "c"}, {"x", "y", "z"}, true, "T0 T1 T2"},
        {"renumber up runs backwards", {"1", "2", "3"}, {"2", "3", "4"}, true, "T2 T1/2 T0/1"},
        {"renumber down runs forwards", {"2", "3", "4"}, {"1", "2", "3"}, true, "T0 T1/0 T2/1"},
        {"swap", {"a", "b"}, {"b", "a"}, true, "R01"},
        {"ring of three", {"a", "b", "c"}, {"b", "c", "a"}, true, "R012"},
        {"ring next to a chain", {"a", "b", "c", "d"}, {"b", "a", "d", "e"}, true, "T3 T2/3 R01"},
        {"target is the source itself", {"a", "b"}, {"a", "a2"}, true, "L0 T1"},
        {"chain into an unrelated file", {"a", "b"}, {"b", "x"}, true, "T1 T0/1"},
        {"move: a second listing runs after the first", {"a", "a"}, {"x", "y"}, true, "T0 T1"},
        {"move: a second listing after one that stays", {"a", "a"}, {"a", "y"}, true, "L0 T1"},
        {"copy: a second listing copies again", {"a", "a"}, {"x", "y"}, false, "T0 T1"},
        {"move: a second listing that closes a ring",
         {"a", "b", "a"},
         {"x", "a", "b"},
         true,
         "T0 R21"},
        {"move: a ring's later listings run after it",
         {"a", "a", "b"},
         {"b", "x", "a"},
         true,
         "R02 T1"},
        {"copy: every listing runs before the name is overwritten",
         {"b", "a", "a"},
         {"c", "b", "x"},
         false,
         "T0 T1/0 T2"},
        {"copy: a ring's other listings run before the ring",
         {"a", "a", "b"},
         {"b", "x", "a"},
         false,
         "T1 R02"},
        {"copy: a ring waits for what its listings name",
         {"a", "a", "b", "c"},
         {"b", "c", "a", "y"},
         false,
         "T3 T1/2 R02"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(PlanRun(c.sources, c.targets, c.deleteSource)), c.expected);
    }
}

TEST(PlanRun, GroupsListingsOfTheSameFile)
{
    const auto plan = PlanRun({"a", "b", "a"}, {"x", "y", "z"}, false);
    EXPECT_EQ(plan.groupOf, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(plan.groupCount, 2);
}

TEST(PlanRun, LongChainsAndRingsPlanInOnePass)
{
    constexpr int count = 20000;
    std::vector<std::string> sources, up, around;
    for (int i = 0; i < count; ++i) {
        sources.push_back(std::to_string(i));
        up.push_back(std::to_string(i + 1));
        around.push_back(std::to_string((i + 1) % count));
    }
    const auto chain = PlanRun(sources, up, true);
    ASSERT_EQ(chain.steps.size(), std::size_t(count));
    EXPECT_EQ(chain.steps.front().index, std::size_t(count - 1));
    EXPECT_EQ(chain.steps.back().index, 0u);
    EXPECT_TRUE(chain.rings.empty());

    const auto ring = PlanRun(sources, around, true);
    ASSERT_EQ(ring.rings.size(), 1u);
    EXPECT_EQ(ring.rings[0].size(), std::size_t(count));
}

} // namespace
