// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/FolderReader.h"

#include <QListView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BusyCursor;
class FileListModel;
class FolderWatch;

// Stand-in for the VCL file list: the sorted, mask-filtered files of one folder.
// Names are kept as the bytes the file system gave; only their display is decoded.
//
// The list starts in the working folder with the mask "*.*" but is not read at construction:
// the first read happens when the list is first shown (before its window appears) or at
// ensureRead(), whichever comes first, and fires changed() like every read. Connect to
// changed() before that. Until then setDirectory() and setMask() only store their value.
//
// Lists that show the same folder share one listing of it, and its files' order once sorted:
// another mask sorts nothing again. A long list whose order is not known yet is shown with
// its first rows before the rest is sorted, which happens right after that paint (or at the
// first need of another row); its rows are those of the whole sort either way.
//
// From its first read on, the list watches its folder (FolderWatch) and reads it again when it
// changes on disk, like a re-read request, but keeping the focus item and the first row shown
// where they still are. A new mask is matched against the listing held when the folder is
// watched and has not changed since (isListingCurrent()), without reading the folder again.
class TFileListBox : public QListView
{
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);
    ~TFileListBox() override;

    // Folder listed, a POSIX path ending in "/" only at the root.
    std::string Directory() const;
    // Enters and reads the folder when it differs from the current one (byte comparison);
    // throws EInOutError, leaving items, folder and selection as they were, when the folder
    // cannot be read.
    void setDirectory(const std::string &folder);

    QString Mask() const;
    // A text that differs (case counts) becomes the mask and the list is read again.
    void setMask(const QString &mask);

    int count() const;
    QString itemText(int index) const;
    std::string itemName(int index) const;
    // First item whose whole text equals text without regard to case, or -1.
    int indexOf(const QString &text) const;

    // The focus row, or -1. While no item is selected there is no focus row, so the first Down
    // key selects the first item.
    int ItemIndex() const;
    void setItemIndex(int index); // never reports a change

    // Full path of the selected item, or empty when nothing is selected.
    std::string FileName() const;
    // Full paths of all items in list order: what a run walks.
    std::vector<std::string> fullPaths() const;

    // Re-reads the folder with the current mask, also before the first show; always reports a
    // change.
    void Update();
    // Whether the items are the folder's files as they are on disk now: the listing they came
    // from is the current one of the folder's watch (FolderWatch::currentListing()).
    bool isListingCurrent() const;
    // The listing the items were selected from.
    SharedListing heldListing() const { return m_listing; }
    // Performs the first read now, unless it has been tried already; from then on every change
    // of mask or folder reads the list.
    void ensureRead();
    bool isRead() const { return m_read; }

    // Replaces how folders are opened (tests make folders fail this way).
    void setFolderReader(FolderReader reader);
    // The entries of folder, enumerated just now by this pane's folder list: the next read of
    // that folder uses them instead of enumerating it again, if it comes before control returns
    // to the event loop. The list still enters the folder itself. Then they lapse, so a read
    // never shows an old listing.
    void offerListing(const std::string &folder, const std::vector<FolderEntry> &entries);
    // As above, for a listing other lists may read too.
    void offerListing(const std::string &folder, SharedListing entries);
    // The order reads sort by, shared with other lists so names met by one cost the others no
    // collation work. A list given none makes its own at its first read.
    void setNameOrder(std::shared_ptr<NameOrder> order);

signals:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What a read may take instead of enumerating the folder: a listing offered for it, else
    // (not for a re-read request) the watch's current one.
    enum class Reading { Afresh, MayKeep, Following };
    // Where the user left the list: the focus item and the first row shown, each as its name
    // and how many rows of that name come before it.
    struct Place
    {
        std::string focus, top;
        int focusRepeat = -1, topRepeat = -1;
        bool selected = false;
    };

    void read(const std::string &folder, Reading reading = Reading::Afresh);
    SharedListing listing(const std::string &folder, FolderWatch &watch, Reading reading,
                          BusyCursor &busy);
    void useWatch(std::shared_ptr<FolderWatch> watch);
    void followDisk();
    Place place() const;
    void restore(const Place &place);
    int rowOf(const std::string &name, int repeat) const;
    int repeatOf(int row) const;
    SharedListing takeOffered(const std::string &folder);
    void completeSoon();
    void report();
    void reportIfMoved();

    FileListModel *m_model;
    FolderReader m_reader;
    std::shared_ptr<NameOrder> m_order;
    std::shared_ptr<FolderWatch> m_watch;
    QMetaObject::Connection m_watchConnection;
    SharedListing m_listing;
    std::string m_offeredFolder;
    SharedListing m_offered;
    std::string m_folder;
    QString m_mask = QStringLiteral("*.*");
    int m_lastReported = -1;
    bool m_firstReadTried = false; // the first read has been tried
    bool m_read = false;
    bool m_completing = false; // the rest of the rows is to be sorted
};
