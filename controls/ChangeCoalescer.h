// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// When a folder that changes on disk is read again: a little after the first change of a quiet
// spell, so one change shows at once and the few changes of one action are taken together; then,
// while changes go on, at most once an interval, which grows with what a read of the folder
// costs. A burst of any size gives a few reads, and nothing is due while nothing changes.
// Times are milliseconds on a steady clock.
class ChangeCoalescer
{
public:
    using Ms = std::int64_t;

    // How long the first change of a quiet spell waits for the ones that come with it.
    static constexpr Ms GatherDelay = 100;
    // The shortest time from one read to the next while changes go on.
    static constexpr Ms LeastInterval = 500;
    // Reads take at most this share, inverted, of a busy folder's time.
    static constexpr Ms IntervalPerReadCost = 4;

    // A change seen at now: when the read is due (the time already set while one is due).
    Ms changed(Ms now);
    // The change was told at now, for the read to follow: nothing is due any more.
    void told(Ms now);
    // A read of the folder took cost.
    void setReadCost(Ms cost);
    // Nothing is due, and the next change is a first one.
    void reset();

    std::optional<Ms> due() const { return m_due; }
    Ms interval() const { return m_interval; }

private:
    std::optional<Ms> m_due;
    std::optional<Ms> m_lastTold;
    Ms m_interval = LeastInterval;
};
