#pragma once

#include <QListWidget>

#include <string>

class TFileListBox;
class TDriveComboBox;

// Stand-in for the VCL folder list: root, the chain down to the current folder, its subfolders.
class TDirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    std::string Directory() const;
    // Moves to folder (no-op for an empty or equal path); throws EInOutError on failure.
    void setDirectory(const std::string &folder);

    void setFileList(TFileListBox *fileList);
    TFileListBox *FileList() const;
    void setDriveCombo(TDriveComboBox *driveCombo); // set by TDriveComboBox::setDirList

signals:
    void changed();
};
