#pragma once

#include <QListView>

#include <string>
#include <vector>

class FileListModel;

// Stand-in for the VCL file list: the sorted, mask-filtered files of one folder.
// Names are kept as the bytes the file system gave; only their display is decoded.
class TFileListBox : public QListView
{
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);
    ~TFileListBox() override;

    // Folder listed, a POSIX path ending in "/" only at the root.
    std::string Directory() const;
    // Enters and reads the folder when it differs from the current one (case-insensitive);
    // throws EInOutError, leaving everything as it was, when the folder cannot be read.
    void setDirectory(const std::string &folder);

    QString Mask() const;
    // A text that differs (case counts) becomes the mask and the list is read again.
    void setMask(const QString &mask);

    int count() const;
    QString itemText(int index) const;
    std::string itemName(int index) const;
    // First item whose whole text equals text without regard to case, or -1.
    int indexOf(const QString &text) const;

    int ItemIndex() const;
    void setItemIndex(int index); // never reports a change

    // Full path of the selected item, or empty when nothing is selected.
    std::string FileName() const;
    // Full paths of all items in list order: what a run walks.
    std::vector<std::string> fullPaths() const;

    // Re-reads the folder with the current mask; always reports a change.
    void Update();

signals:
    void changed();
};
