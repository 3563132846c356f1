// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>

// Shows the busy cursor while it lives, from construction or from activate() on; the previous
// cursor returns however the scope ends.
class BusyCursor
{
public:
    BusyCursor() = default;
    explicit BusyCursor(bool active)
    {
        if (active)
            activate();
    }
    ~BusyCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void activate()
    {
        if (m_active)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_active = true;
    }

private:
    bool m_active = false;
};
