// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TDriveComboBox.h"

#include "controls/FolderPath.h"
#include "controls/HandlerGuard.h"
#include "controls/MountTableWatch.h"
#include "controls/TDirectoryListBox.h"

#include <QAbstractItemView>

TDriveComboBox::TDriveComboBox(QWidget *parent)
    : QComboBox(parent), m_mounts(new MountTableWatch(this))
{
    setEditable(false);
    showVolumes(userVolumes(mountedVolumes()));
    followFolder(startFolder());
    connect(m_mounts, &MountTableWatch::changed, this,
            guardedSlot(this, &TDriveComboBox::followMounts));
    // A volume that cannot be entered is reported here, not unwound through Qt's combo code.
    connect(this, &QComboBox::activated, this, [this](int index) {
        runHandler([this, index] { setDrive(itemData(index).toByteArray().toStdString()); });
    });
}

void TDriveComboBox::setDirList(TDirectoryListBox *dirList)
{
    if (m_dirList)
        m_dirList->setDriveCombo(nullptr);
    m_dirList = dirList;
    if (!m_dirList)
        return;
    m_dirList->setDriveCombo(this);
    followFolder(m_dirList->Directory());
}

TDirectoryListBox *TDriveComboBox::DirList() const
{
    return m_dirList;
}

std::string TDriveComboBox::Drive() const
{
    return m_drive;
}

void TDriveComboBox::setDrive(const std::string &mountPoint)
{
    if (mountPoint == m_drive) {
        selectDriveEntry();
        return;
    }
    if (!m_dirList) {
        m_drive = mountPoint;
        selectDriveEntry();
        return;
    }
    try {
        m_dirList->setDirectory(m_folders->folderOn(mountPoint));
    } catch (...) {
        selectDriveEntry();
        throw;
    }
    followFolder(m_dirList->Directory());
}

void TDriveComboBox::setVolumeFolders(VolumeFolders *folders)
{
    m_folders = folders ? folders : &m_ownFolders;
}

void TDriveComboBox::setVolumes(std::vector<Volume> volumes)
{
    m_ownVolumes = true;
    showVolumes(std::move(volumes));
}

// Entry by entry, in mount-point order: an entry that stays is kept (and with it the current
// one and an open popup); only those that come or go are inserted or removed.
void TDriveComboBox::showVolumes(std::vector<Volume> volumes)
{
    m_volumes = std::move(volumes);
    int row = 0;
    for (const Volume &volume : m_volumes) {
        const QByteArray mountPoint = QByteArray::fromStdString(volume.mountPoint);
        while (row < count() && itemData(row).toByteArray() < mountPoint)
            removeItem(row);
        if (row < count() && itemData(row).toByteArray() == mountPoint)
            setItemText(row, volumeText(volume));
        else
            insertItem(row, volumeText(volume), mountPoint);
        ++row;
    }
    while (count() > row)
        removeItem(row);
    selectDriveEntry();
}

// A volume that went takes the folder last shown on it along: mounted again, it opens at its
// mount point.
void TDriveComboBox::followMounts()
{
    if (m_ownVolumes)
        return;
    showVolumes(userVolumes(mountedVolumes()));
    m_folders->forgetAllBut(m_volumes);
}

void TDriveComboBox::followFolder(const std::string &folder)
{
    const Volume *volume = volumeOf(folder, m_volumes);
    m_drive = volume ? volume->mountPoint : std::string();
    if (volume)
        m_folders->remember(m_drive, folder);
    selectDriveEntry();
}

void TDriveComboBox::showPopup()
{
    view()->setAccessibleName(accessibleName());
    QComboBox::showPopup();
}

void TDriveComboBox::selectDriveEntry()
{
    setCurrentIndex(findData(QByteArray::fromStdString(m_drive)));
}
