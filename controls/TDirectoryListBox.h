// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/FolderReader.h"

#include <QListWidget>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class FolderWatch;
class TFileListBox;
class TDriveComboBox;

// Stand-in for the VCL folder list: root, the chain down to the current folder, its subfolders.
// Starts in the working folder and is built at construction. A double-click or Enter opens the
// entry; a single click only selects it.
//
// The list watches its folder (FolderWatch) and follows it on disk: subfolders made, renamed or
// removed show, the selected entry and the scroll position kept. When the folder itself goes
// (removed, renamed away, its volume unmounted), the list moves, with its file list and drive
// picker, to the nearest folder above that is still there, else the home folder.
class TDirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);
    // Built from the working folder's entries as enumerated just now, which other lists starting
    // there at the same moment may share; its file list reads them too.
    explicit TDirectoryListBox(SharedListing workingFolderEntries, QWidget *parent = nullptr);
    explicit TDirectoryListBox(
        const std::shared_ptr<std::vector<FolderEntry>> &workingFolderEntries,
        QWidget *parent = nullptr);

    std::string Directory() const;
    // Moves to folder: no-op for an empty path or the one held (compared as bytes once "." and
    // ".." are resolved). Throws EInOutError on failure, leaving this list, its drive picker and
    // its file list as they were.
    void setDirectory(const std::string &folder);

    // Links the file list that follows this list's folder, and moves it there.
    void setFileList(TFileListBox *fileList);
    TFileListBox *FileList() const;
    void setDriveCombo(TDriveComboBox *driveCombo); // set by TDriveComboBox::setDirList
    TDriveComboBox *DriveCombo() const;

    // The folder an entry stands for.
    std::string entryPath(int row) const;
    // What a double-click or Enter on the entry does.
    void openEntry(int row);

    // Replaces how folders are opened (tests make folders fail this way).
    void setFolderReader(FolderReader reader);
    // The order subfolders are sorted by from the next move on, shared with other lists.
    void setNameOrder(std::shared_ptr<NameOrder> order);

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openGuarded(int row);
    void moveTo(std::string folder, std::vector<std::string> subfolders);
    std::vector<std::string> readSubfolders(const std::string &folder, FolderWatch &watch);
    std::vector<std::string> takeSubfolders(SharedListing entries);
    void offerListing();
    void useWatch(std::shared_ptr<FolderWatch> watch);
    void followDisk();
    void leaveVanishedFolder();
    void rebuild();
    void rebuildInPlace();
    void addEntry(const QIcon &icon, const QString &text, const std::string &path, int depth);

    FolderReader m_reader;
    std::shared_ptr<NameOrder> m_order;
    std::string m_folder;
    std::vector<std::string> m_subfolders;
    std::shared_ptr<FolderWatch> m_watch;
    QMetaObject::Connection m_watchConnection;
    // The listing the subfolders come from.
    SharedListing m_source;
    // What the last read enumerated, for the file list's read at the same moment; it lapses
    // when control returns to the event loop.
    SharedListing m_listing;
    QPointer<TFileListBox> m_fileList;
    QPointer<TDriveComboBox> m_driveCombo;
};
