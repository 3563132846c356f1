// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ChangeCoalescer.h"

#include <algorithm>

ChangeCoalescer::Ms ChangeCoalescer::changed(Ms now)
{
    if (!m_due) {
        const Ms gathered = now + GatherDelay;
        // Later changes keep this due time until told() clears it. For example, a change at 1000
        // after a read told at 800, with interval 500, is due at max(1100, 1300) = 1300.
        m_due = m_lastTold ? std::max(gathered, *m_lastTold + m_interval) : gathered;
    }
    return *m_due;
}

void ChangeCoalescer::told(Ms now)
{
    m_due.reset();
    m_lastTold = now;
}

void ChangeCoalescer::setReadCost(Ms cost)
{
    // A read costing 200 gives an interval of 800; any cost below 125 keeps the floor of 500.
    m_interval = std::max(LeastInterval, IntervalPerReadCost * cost);
}

void ChangeCoalescer::reset()
{
    m_due.reset();
    m_lastTold.reset();
}
