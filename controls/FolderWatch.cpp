// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderWatch.h"

#include <QSocketNotifier>
#include <QTimerEvent>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <map>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace {

// Nothing that happens to the folder's files themselves (their attributes, their opening,
// reading or writing): for those the kernel would mark each of a big folder's cached entries
// when the watch begins and ends, and look for the watch at every access to any of its files.
constexpr std::uint32_t WatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

ChangeCoalescer::Ms now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The watches lists have now, by folder.
std::map<std::string, std::weak_ptr<FolderWatch>> &watches()
{
    static std::map<std::string, std::weak_ptr<FolderWatch>> live;
    return live;
}

int holds = 0;

bool isReliableVolume(const std::string &folder)
{
    struct statfs volume;
    return ::statfs(folder.c_str(), &volume) == 0 && notifiesEveryChange(long(volume.f_type));
}

} // namespace

bool notifiesEveryChange(long fileSystemType)
{
    // FUSE, NFS, SMB 1, CIFS, SMB 2, 9p, Ceph, AFS (two), Coda, NCP, GFS2, OCFS2, Lustre,
    // OrangeFS, VirtualBox shared folders.
    constexpr std::array<std::uint32_t, 16> toldByOthers{
        0x65735546, 0x6969,     0x517B, 0xFF534D42, 0xFE534D42, 0x01021997, 0x00C36400, 0x5346414F,
        0x6B414653, 0x73757245, 0x564C, 0x01161970, 0x7461636F, 0x0BD00BD0, 0x20030528, 0x786F4256};
    const auto type = std::uint32_t(fileSystemType);
    return std::find(toldByOthers.begin(), toldByOthers.end(), type) == toldByOthers.end();
}

FolderWatch::Event FolderWatch::eventKind(std::uint32_t mask, std::string_view name)
{
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))
        return Event::End;
    if (mask & IN_Q_OVERFLOW)
        return Event::Change;
    // Hidden names do not change what the lists show.
    if (name.empty() || name.front() == '.' ||
        !(mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
        return Event::Nothing;
    return Event::Change;
}

std::shared_ptr<FolderWatch> FolderWatch::of(const std::string &folder)
{
    auto &live = watches();
    std::erase_if(live, [](const auto &entry) { return entry.second.expired(); });
    std::weak_ptr<FolderWatch> &held = live[folder];
    if (auto watch = held.lock(); watch && !watch->hasVanished())
        return watch;
    auto watch = std::make_shared<FolderWatch>(Key(), folder);
    held = watch;
    return watch;
}

FolderWatch::FolderWatch(Key, const std::string &folder) : m_folder(folder)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_watch = ::inotify_add_watch(m_fd, folder.c_str(), WatchedEvents);
    if (m_watch < 0)
        return;
    m_reliable = isReliableVolume(folder);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::takeEvents);
}

// Closing the descriptor ends the kernel's watch with it.
FolderWatch::~FolderWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

// What the kernel has told so far is taken in first: the listing shows all of it.
SharedListing FolderWatch::read(const Enumerate &enumerate)
{
    if (isWatching())
        takeEvents();
    const Stamp before = m_changes;
    const ChangeCoalescer::Ms start = now();
    SharedListing listing = FolderNames::share(m_folder, enumerate());
    m_coalescer.setReadCost(now() - start);
    // Unless changes were taken in meanwhile (only an event loop run by enumerate could).
    if (before == m_changes) {
        m_kept = listing;
        m_keptStamp = before;
    }
    return listing;
}

SharedListing FolderWatch::currentListing() const
{
    if (!m_kept || m_keptStamp != m_changes || !isWatching() || !m_reliable || m_vanished ||
        eventsWaiting())
        return {};
    return m_kept;
}

void FolderWatch::holdAll()
{
    ++holds;
}

void FolderWatch::releaseAll()
{
    if (holds == 0 || --holds > 0)
        return;
    for (const auto &[folder, held] : watches()) {
        const std::shared_ptr<FolderWatch> watch = held.lock();
        if (watch && std::exchange(watch->m_dueAfterRelease, false))
            watch->schedule();
    }
}

bool FolderWatch::isHeld()
{
    return holds > 0;
}

void FolderWatch::tellAfterRelease()
{
    if (isHeld())
        m_dueAfterRelease = true;
    else
        schedule();
}

void FolderWatch::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    if (isHeld()) {
        m_coalescer.reset();
        m_dueAfterRelease = true;
        return;
    }
    m_coalescer.told(now());
    emit changed();
}

// Everything waiting is taken in one go, however many events a burst left.
void FolderWatch::takeEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // An overflow of the kernel's queue names no watch: anything may have changed.
            if (event->wd != m_watch && !(event->mask & IN_Q_OVERFLOW))
                continue;
            const Event kind = eventKind(event->mask, event->len ? event->name : "");
            if (kind == Event::End)
                m_vanished = true;
            changed |= kind != Event::Nothing;
        }
    }
    if (changed)
        noteChange();
}

void FolderWatch::noteChange()
{
    ++m_changes;
    m_kept.reset();
    if (isHeld())
        m_dueAfterRelease = true;
    else
        schedule();
}

bool FolderWatch::eventsWaiting() const
{
    pollfd waiting{m_fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

void FolderWatch::schedule()
{
    const ChangeCoalescer::Ms at = now();
    const ChangeCoalescer::Ms due = m_coalescer.changed(at);
    if (!m_timer.isActive())
        m_timer.start(int(std::max<ChangeCoalescer::Ms>(0, due - at)), Qt::PreciseTimer, this);
}
