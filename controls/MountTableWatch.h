// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when a volume is mounted or unmounted in this process's mount namespace. An open
// /proc/self/mountinfo reports each change of the mount table as an exceptional condition
// (POLLPRI), so the event loop waits for it and nothing polls.
class MountTableWatch : public QObject
{
    Q_OBJECT
public:
    explicit MountTableWatch(QObject *parent = nullptr);
    ~MountTableWatch() override;

    // False where the mount table could not be opened: nothing is told then.
    bool isWatching() const { return m_fd >= 0; }

signals:
    void changed();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
