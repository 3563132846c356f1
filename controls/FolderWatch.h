// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/ChangeCoalescer.h"
#include "controls/FolderNames.h"

#include <QBasicTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QSocketNotifier;

// Follows one folder on disk through inotify: names added to it, removed from it or renamed in
// or out of it (hidden names left out), and its own end (removed, renamed away, its volume
// unmounted). Lists that show the same folder share one watch, got by of(), and let it go when
// they leave the folder; the last one to go ends the watch.
//
// Changes are told by changed(), coalesced (ChangeCoalescer); while nothing changes, nothing of
// the watch runs. The watch also keeps the newest listing of the folder read under it: while
// nothing has changed since, that listing is the folder as it is on disk, and the lists take it
// instead of reading the folder again (currentListing()).
//
// Changes are taken in when the event loop runs and right before the watch reads the folder, so
// each listing it keeps is known to show every change taken in before it.
class FolderWatch : public QObject
{
    Q_OBJECT
    struct Key
    {
        explicit Key() = default;
    };

public:
    // How many changes the watch has taken in.
    using Stamp = std::uint64_t;
    using Enumerate = std::function<std::shared_ptr<FolderNames>()>;

    // What an inotify event tells of the watched folder.
    enum class Event { Nothing, Change, End };
    static Event eventKind(std::uint32_t mask, std::string_view name);

    // The watch of folder (in the lists' form), shared with every list that has it now; made
    // anew when none has it or the one they have has seen its folder end.
    static std::shared_ptr<FolderWatch> of(const std::string &folder);
    FolderWatch(Key, const std::string &folder);
    ~FolderWatch() override;

    const std::string &folder() const { return m_folder; }
    // False where inotify refused the folder (watches used up, no access): nothing is followed.
    bool isWatching() const { return m_watch >= 0; }
    // Whether a kept listing can be current: the volume tells the kernel of every change.
    bool isReliable() const { return m_reliable; }
    bool hasVanished() const { return m_vanished; }

    Stamp stamp() const { return m_changes; }
    // Enumerates the folder with enumerate and keeps what it read, shared (FolderNames::share).
    SharedListing read(const Enumerate &enumerate);
    // The listing kept, while it is the folder as it is on disk: the folder still there, watched
    // on a volume that tells every change, and no change taken in or waiting since its read.
    SharedListing currentListing() const;

    // While held (a run is under way), no watch tells a change; what changed meanwhile is told
    // once they are released.
    static void holdAll();
    static void releaseAll();
    static bool isHeld();
    // A change told just before the hold, which the lists could not follow: told again after it.
    void tellAfterRelease();

signals:
    // The folder changed on disk, or ended (hasVanished()).
    void changed();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void takeEvents();
    void noteChange();
    bool eventsWaiting() const;
    void schedule();

    std::string m_folder;
    int m_fd = -1;
    int m_watch = -1;
    bool m_reliable = false;
    bool m_vanished = false;
    Stamp m_changes = 0;
    SharedListing m_kept;
    Stamp m_keptStamp = 0;
    ChangeCoalescer m_coalescer;
    QBasicTimer m_timer;
    bool m_dueAfterRelease = false;
    QSocketNotifier *m_notifier = nullptr;
};

// Whether a volume of this file-system type (statfs f_type) tells inotify of every change:
// network and FUSE volumes are changed by others the kernel never hears of.
bool notifiesEveryChange(long fileSystemType);
