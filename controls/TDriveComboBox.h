// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/Volumes.h"

#include <QComboBox>
#include <QPointer>
#include <string>
#include <vector>

class MountTableWatch;
class TDirectoryListBox;

// Stand-in for the VCL drive picker: one entry per mounted volume that holds user files, with the
// volume of the working folder selected. Choosing a volume moves the linked folder list to the
// folder last shown on it (else its mount point). The entries follow the mount table: a volume
// mounted comes in at its place, one unmounted goes, the chosen entry and an open popup staying
// as they are.
class TDriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    // Links the folder list that a chosen volume moves; the picker follows that list's folder.
    void setDirList(TDirectoryListBox *dirList);
    TDirectoryListBox *DirList() const;

    // Mount point of the volume chosen.
    std::string Drive() const;
    // What choosing a volume does: nothing for the current one; otherwise the folder list moves
    // (throws EInOutError when it cannot, and the picker goes back to the lists' volume).
    void setDrive(const std::string &mountPoint);

    // Replaces the entries, which are otherwise the system's volumes (tests pass their own);
    // from then on they no longer follow the mount table.
    void setVolumes(std::vector<Volume> volumes);
    const std::vector<Volume> &volumes() const { return m_volumes; }

    // Shares the folders last shown on each volume with the window's other pickers; a picker
    // alone keeps its own.
    void setVolumeFolders(VolumeFolders *folders);

    // Selects the volume that holds folder and remembers folder as the last one shown on it;
    // the folder list calls this on every move.
    void followFolder(const std::string &folder);

    // The list it drops down is named after the picker.
    void showPopup() override;

private:
    void showVolumes(std::vector<Volume> volumes);
    void followMounts();
    void selectDriveEntry();

    std::vector<Volume> m_volumes;
    std::string m_drive;
    VolumeFolders m_ownFolders;
    VolumeFolders *m_folders = &m_ownFolders;
    QPointer<TDirectoryListBox> m_dirList;
    MountTableWatch *m_mounts = nullptr;
    bool m_ownVolumes = false;
};
