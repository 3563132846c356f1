#pragma once

#include <QGuiApplication>

// Shows the busy cursor for its lifetime when active; the previous cursor returns however the
// scope ends.
class BusyCursor
{
public:
    explicit BusyCursor(bool active) : m_active(active)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_active;
};
