#pragma once

#include <QComboBox>

#include <string>

class TDirectoryListBox;

// Stand-in for the VCL drive picker: one entry per mounted volume that holds user files.
class TDriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    void setDirList(TDirectoryListBox *dirList);
    TDirectoryListBox *DirList() const;

    // Mount point of the volume chosen.
    std::string Drive() const;
};
