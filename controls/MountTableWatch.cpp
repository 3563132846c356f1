// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MountTableWatch.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

MountTableWatch::MountTableWatch(QObject *parent) : QObject(parent)
{
    // O_CLOEXEC keeps the descriptor out of executed children. If the open fails, no notifier is
    // made and isWatching() is false.
    m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountTableWatch::changed);
}

MountTableWatch::~MountTableWatch()
{
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}
