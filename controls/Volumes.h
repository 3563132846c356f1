// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <string>
#include <vector>

// A mounted volume, the "drive" of a folder.
struct Volume
{
    std::string mountPoint;
    QString label;  // empty where the system knows none
    QString device; // e.g. /dev/sda1
    QByteArray fileSystemType;
    bool valid = true;
    bool ready = true;
};

// Every mounted volume the system reports (QStorageInfo), unfiltered.
std::vector<Volume> mountedVolumes();

// The volumes that hold user files: valid and ready, no pseudo file systems, nothing under
// /proc, /sys, /dev or /run (but
// /run/media); one per mount point (the last mounted wins), sorted by mount point.
std::vector<Volume> userVolumes(std::vector<Volume> volumes);

// The volume whose mount point holds folder (the longest such prefix), or nullptr.
const Volume *volumeOf(const std::string &folder, const std::vector<Volume> &volumes);

// Entry text of the drive picker: the mount point, then the label or else the device.
QString volumeText(const Volume &volume);

// The folder last shown on each volume, as the system keeps one current folder per drive:
// a window gives one of these to all its drive pickers.
class VolumeFolders
{
public:
    void remember(const std::string &mountPoint, const std::string &folder);
    // The folder last shown on the volume, else its mount point.
    std::string folderOn(const std::string &mountPoint) const;
    // Forgets the folders of volumes that are not among these.
    void forgetAllBut(const std::vector<Volume> &volumes);

private:
    std::map<std::string, std::string> m_byVolume;
};
