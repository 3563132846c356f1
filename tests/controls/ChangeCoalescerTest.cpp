// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ChangeCoalescer.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Ms = ChangeCoalescer::Ms;

// Changes seen at the given times; each read happens the moment it is due. What is told when.
std::vector<Ms> tellsFor(const std::vector<Ms> &changes, Ms readCost)
{
    // Replays the changes on a fresh coalescer and collects the times at which a tell falls due.
    ChangeCoalescer coalescer;
    coalescer.setReadCost(readCost);
    std::vector<Ms> tells;
    const auto tellDue = [&](Ms until) {
        // At most one tell per call: whatever is due by the next change is told before that change
        // is seen, and at its own due time rather than at until.
        if (coalescer.due() && *coalescer.due() <= until) {
            tells.push_back(*coalescer.due());
            coalescer.told(*coalescer.due());
        }
    };
    for (const Ms at : changes) {
        tellDue(at);
        coalescer.changed(at);
    }
    // What the last change left pending is told when it falls due, so a trailing change still gets
    // its tell.
    if (coalescer.due())
        tellDue(*coalescer.due());
    return tells;
}

// A change every 10 ms for two seconds: 200 of them.
std::vector<Ms> burst()
{
    std::vector<Ms> changes;
    for (Ms at = 0; at < 2000; at += 10)
        changes.push_back(at);
    return changes;
}

struct TellCase
{
    const char *name;
    std::vector<Ms> changes;
    Ms readCost = 0;
    std::vector<Ms> tells;
};

class TellsChangesCoalesced : public ::testing::TestWithParam<TellCase>
{
};

TEST_P(TellsChangesCoalesced, Case)
{
    const TellCase &c = GetParam();
    EXPECT_EQ(tellsFor(c.changes, c.readCost), c.tells);
}

// Worked through: a change at 1000 is told at 1100, and the changes at 1003 and 1040 ride along
// with it. One at 300, after a tell at 100, waits until 600, which is 500 after that tell. The
// 200-change burst is told every 500 ms, and a read cost of 250 stretches that to 1000.
INSTANTIATE_TEST_SUITE_P(
    ChangeCoalescer, TellsChangesCoalesced,
    ::testing::Values(
        TellCase{.name = "one change", .changes = {1000}, .tells = {1100}},
        TellCase{
            .name = "the changes of one action", .changes = {1000, 1003, 1040}, .tells = {1100}},
        TellCase{.name = "two changes far apart", .changes = {1000, 9000}, .tells = {1100, 9100}},
        TellCase{.name = "a change soon after a read waits out the interval",
                 .changes = {0, 300},
                 .tells = {100, 600}},
        TellCase{.name = "a burst is told once an interval",
                 .changes = burst(),
                 .tells = {100, 600, 1100, 1600, 2100}},
        TellCase{.name = "a folder that reads slowly is told less often",
                 .changes = burst(),
                 .readCost = 250,
                 .tells = {100, 1100, 2100}}),
    CaseName<TellCase>);

// told with nothing newer leaves nothing due, and reset drops the change at 160. Reset also
// forgets the tell at 150, so the change at 170 is due 100 later, at 270, instead of waiting out
// an interval.
TEST(ChangeCoalescer, NothingIsDueWhileNothingChanges)
{
    ChangeCoalescer coalescer;
    EXPECT_FALSE(coalescer.due());
    coalescer.changed(50);
    coalescer.told(150);
    EXPECT_FALSE(coalescer.due());
    coalescer.changed(160);
    coalescer.reset();
    EXPECT_FALSE(coalescer.due());
    EXPECT_EQ(coalescer.changed(170), 270);
}

} // namespace
