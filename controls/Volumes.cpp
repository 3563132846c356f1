// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Volumes.h"

#include "controls/NameCollation.h"

#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

// "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab"; "/" holds every absolute path and no
// relative one.
bool holds(std::string_view mountPoint, std::string_view folder)
{
    if (mountPoint == "/")
        return !folder.empty() && folder.front() == '/';
    return folder.starts_with(mountPoint) &&
           (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

// Removable media are mounted under /run/media on some systems; the rest of /run is runtime state.
bool isSystemArea(const std::string &mountPoint)
{
    constexpr std::array areas{"/proc", "/sys", "/dev", "/run"};
    // "/run/media" and mounts below it count as user areas, while "/run/user" is a system area.
    return !holds("/run/media", mountPoint) &&
           std::any_of(areas.begin(), areas.end(),
                       [&](const char *area) { return holds(area, mountPoint); });
}

bool isPseudoFileSystem(const QByteArray &type)
{
    static const std::array<QByteArray, 22> pseudo{
        "proc",   "sysfs",     "devpts",    "devtmpfs",   "cgroup",      "cgroup2",
        "bpf",    "debugfs",   "tracefs",   "securityfs", "configfs",    "fusectl",
        "mqueue", "hugetlbfs", "pstore",    "autofs",     "binfmt_misc", "rpc_pipefs",
        "nsfs",   "efivarfs",  "selinuxfs", "squashfs"};
    return std::find(pseudo.begin(), pseudo.end(), type) != pseudo.end();
}

bool holdsUserFiles(const Volume &volume)
{
    // Volumes that are invalid or not ready are dropped as well.
    return volume.valid && volume.ready && !isPseudoFileSystem(volume.fileSystemType) &&
           !isSystemArea(volume.mountPoint);
}

} // namespace

std::vector<Volume> mountedVolumes()
{
    std::vector<Volume> volumes;
    // The root path is turned into local file-name bytes, so it compares with folder names held as
    // bytes.
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        volumes.push_back({QFile::encodeName(info.rootPath()).toStdString(), info.name(),
                           QFile::decodeName(info.device()), info.fileSystemType(), info.isValid(),
                           info.isReady()});
    }
    return volumes;
}

std::vector<Volume> userVolumes(std::vector<Volume> volumes)
{
    std::erase_if(volumes, [](const Volume &v) { return !holdsUserFiles(v); });
    // Stable, so among volumes mounted on one point the last mounted comes last.
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const Volume &a, const Volume &b) { return a.mountPoint < b.mountPoint; });
    // Running unique over the reversed range keeps the last volume of each mount point. For
    // [/a(1), /a(2), /b], it leaves /b and /a(2) at the back; base() then points past the stale
    // front element, which is erased, giving [/a(2), /b].
    const auto shadowed =
        std::unique(volumes.rbegin(), volumes.rend(),
                    [](const Volume &a, const Volume &b) { return a.mountPoint == b.mountPoint; });
    volumes.erase(volumes.begin(), shadowed.base());
    return volumes;
}

const Volume *volumeOf(const std::string &folder, const std::vector<Volume> &volumes)
{
    const Volume *best = nullptr;
    for (const Volume &volume : volumes) {
        // The longest mount point that holds the folder wins: for "/home/u", "/home" beats "/".
        // When none holds the folder, for example a relative path, the result is null.
        if (holds(volume.mountPoint, folder) &&
            (!best || volume.mountPoint.size() > best->mountPoint.size()))
            best = &volume;
    }
    return best;
}

QString volumeText(const Volume &volume)
{
    // The label comes first, else the device. When both are empty, the text is the mount point
    // alone; otherwise it reads like "/media/x  [USB]".
    const QString name = volume.label.isEmpty() ? volume.device : volume.label;
    const QString mountPoint = decodedName(volume.mountPoint);
    return name.isEmpty() ? mountPoint : mountPoint + QLatin1String("  [") + name + u']';
}

void VolumeFolders::remember(const std::string &mountPoint, const std::string &folder)
{
    m_byVolume[mountPoint] = folder;
}

std::string VolumeFolders::folderOn(const std::string &mountPoint) const
{
    const auto found = m_byVolume.find(mountPoint);
    // For a mount point with no remembered folder, the mount point itself is returned.
    return found == m_byVolume.end() ? mountPoint : found->second;
}

void VolumeFolders::forgetAllBut(const std::vector<Volume> &volumes)
{
    // Entries whose mount point is missing from volumes are dropped.
    std::erase_if(m_byVolume, [&](const auto &entry) {
        return std::none_of(volumes.begin(), volumes.end(),
                            [&](const Volume &volume) { return volume.mountPoint == entry.first; });
    });
}
