// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/FolderReader.h"
#include "controls/Volumes.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/BatchRun.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <tuple>
#include <vector>

class InputBlocker;
class NameOrder;
class QAction;
class QShortcut;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TRadioGroup;
class TRxSpinEdit;

// The main window: the source and destination panes, the name options, the preview and the
// start, help and close buttons. Closing it ends the program.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // The window that But_Help shows; start-up creates it after this one. It becomes a window
    // of this one's.
    void setHelpWindow(QWidget *helpWindow);

    void FormCreate();
    void FLBox1Change();
    void FLBox2Change();
    void Edit1Change();
    void Edit2Change();
    void BitBtn1Click();
    void RxSpin_NumbChange();
    void RGroupClick();
    void But_StartClick();
    void But_HelpClick();
    void But_CloseClick();
    void CBox_DelClick();
    // Ctrl+Z and the file lists' menu: takes back the newest run after asking.
    void undoLastRun();
    // Tells what the start did with the runs it found cut off, in an information box; nothing
    // when there were none.
    void reportRecovery(const std::vector<RecoveredRun> &recovered);

protected:
    // Esc presses But_Close when the focused control leaves the key unused.
    void keyPressEvent(QKeyEvent *event) override;

private:
    using Pane = std::tuple<QGroupBox *, TDriveComboBox *, TDirectoryListBox *, TFileListBox *,
                            QLineEdit *, QLabel *>;

    // A pane's box with its drive picker, folder list, file list, mask field and count label.
    Pane createPane(int side, int left, const QString &caption, SharedListing startEntries);
    void createNameOptions();
    void createModeControls();
    void createPreview();
    void createExtensionChoice();
    void createCloseButtons();
    void connectHandlers();
    void setTabOrders();

    TNameRule nameRule() const;
    TBatchSettings batchSettings() const;
    bool askYesNo(const QString &question, QMessageBox::StandardButton defaultButton);
    void tell(const QString &text);
    bool confirmSystemFolder();
    bool askAboutSystemFiles();
    void beginRun();
    void endRun(const QPointer<QWidget> &focused);
    // 0, or why the run cannot be undone.
    int runBatch(const TBatchSettings &settings);
    void rereadLists();
    void showFileListMenu(TFileListBox *list, const QPoint &position);
    void setRunControlsEnabled(bool enabled);

    QGroupBox *GBox1 = nullptr;
    TDriveComboBox *DCBox1 = nullptr;
    TDirectoryListBox *DLBox1 = nullptr;
    TFileListBox *FLBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Lab1 = nullptr;
    QGroupBox *GBox2 = nullptr;
    TDriveComboBox *DCBox2 = nullptr;
    TDirectoryListBox *DLBox2 = nullptr;
    TFileListBox *FLBox2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Lab2 = nullptr;
    QGroupBox *GBox_Sost = nullptr;
    QLabel *Lab_Simv = nullptr;
    QLineEdit *Edit_Simv = nullptr;
    TRxSpinEdit *RxSpin_Numb = nullptr;
    TRadioGroup *RGroup = nullptr;
    QLineEdit *Edit_Mask = nullptr;
    QGroupBox *GBox_Name = nullptr;
    QLabel *Lab_Name = nullptr;
    QLabel *Lab_File = nullptr;
    QCheckBox *CBox_Del = nullptr;
    QPushButton *But_Start = nullptr;
    QPushButton *But_Help = nullptr;
    QPushButton *But_Close = nullptr;
    QPushButton *BitBtn1 = nullptr;
    VolumeFolders m_volumeFolders;

    // Both panes' lists sort by it: names one pane has met cost the other no collation work.
    std::shared_ptr<NameOrder> m_nameOrder;
    QPointer<QWidget> m_helpWindow;
    InputBlocker *m_inputBlocker = nullptr;
    QAction *m_undoAction = nullptr;
    QShortcut *m_undoKey = nullptr;
};
