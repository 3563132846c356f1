// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include "controls/AccessibleControls.h"
#include "controls/BusyCursor.h"
#include "controls/FolderPath.h"
#include "controls/FolderWatch.h"
#include "controls/HandlerGuard.h"
#include "controls/InputBlocker.h"
#include "controls/NameCollation.h"
#include "controls/NameOrder.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TDriveComboBox.h"
#include "controls/TFileListBox.h"
#include "controls/TRadioGroup.h"
#include "controls/TRxSpinEdit.h"
#include "core/Path.h"
#include "core/Version.h"
#include "engine/undo/RunUndo.h"
#include "ui/RecoveryTexts.h"
#include "ui/SystemFileNames.h"
#include "ui/UndoTexts.h"
#include "ui/WindowLook.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

constexpr int RepaintInterval = 50; // ms between repaints during a run

const QString RenameCaption = QStringLiteral("Переименовать");
const QString CopyCaption = QStringLiteral("Копировать");
const QString SystemFolderQuestion =
    QStringLiteral("Вы находитесь в системной папке!\r\nВсе-равно продолжить переименование?");

template <class Widget> Widget *place(Widget *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// Lists and the drive picker are painted in the window's face colour, not white.
void useWindowColour(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    widget->setPalette(palette);
}

QLabel *createLinesLabel(QWidget *parent, const QString &name, const QRect &geometry,
                         const QString &caption)
{
    auto *label = place(new QLabel(captionText(caption), parent), name, geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The preview shows the prefix as typed, even when it looks like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *createButton(QWidget *parent, const QString &name, const QRect &geometry,
                          const QString &caption, const QFont &font)
{
    auto *button = place(new QPushButton(caption, parent), name, geometry);
    button->setFont(font);
    // Enter presses the focused button, as Space does; no button is the window's default.
    button->setAutoDefault(true);
    return button;
}

QLineEdit *createEdit(QWidget *parent, const QString &name, const QRect &geometry,
                      const QString &text, int maxLength)
{
    auto *edit = place(new QLineEdit(parent), name, geometry);
    edit->setMaxLength(maxLength);
    edit->setText(text);
    return edit;
}

std::string toBytes(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

QString fromBytes(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QString countCaption(int count)
{
    return QStringLiteral("Всего %1 файлов").arg(count);
}

// A screen reader tells the panes' controls apart by the pane's caption.
QString paneName(const QString &what, int side)
{
    return what + (side == 1 ? QStringLiteral(" — Откуда") : QStringLiteral(" — Куда"));
}

// The preview's lines, "Начальн" and "Конечн" before the first and the last new name, each
// name in its own direction.
QString previewName(const QString &preview)
{
    const QStringList lines = preview.split(QLatin1Char('\n'));
    return QStringLiteral("Начальн: %1; Конечн: %2")
        .arg(isolatedName(lines.value(0)),
             isolatedName(lines.size() > 2 ? lines.value(2) : QString()));
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent), m_nameOrder(std::make_shared<NameOrder>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(392, 423);
    setFont(windowFont());
    // Navy text on the classic face; disabled text keeps the face's grey.
    QPalette navy = classicPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            navy.setColor(group, role, VclColor::Navy);
    }
    setPalette(navy);
    m_inputBlocker = new InputBlocker(this);
    m_undoAction = new QAction(this);
    m_undoAction->setObjectName(QStringLiteral("UndoAction"));
    // A text field takes Ctrl+Z first for its own undo of typing; elsewhere it undoes a run.
    m_undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    m_undoKey->setObjectName(QStringLiteral("UndoShortcut"));

    // Both panes start in the start folder at the same moment: one enumeration serves both.
    // The folder is watched from before it is read, so the panes miss nothing done to it.
    const std::string start = startFolder();
    const std::shared_ptr<FolderWatch> startWatch = FolderWatch::of(start);
    SharedListing startEntries = startWatch->read([&] { return FolderReader().listing(start); });
    // Creation order is stacking order: Edit_Mask lies over RGroup, BitBtn1 over both panes.
    std::tie(GBox1, DCBox1, DLBox1, FLBox1, Edit1, Lab1) =
        createPane(1, 12, QStringLiteral("   Откуда   "), startEntries);
    createNameOptions();
    std::tie(GBox2, DCBox2, DLBox2, FLBox2, Edit2, Lab2) =
        createPane(2, 202, QStringLiteral("   Куда   "), std::move(startEntries));
    createModeControls();
    createPreview();
    createExtensionChoice();
    createCloseButtons();

    connectHandlers();
    setTabOrders();
    DLBox1->setFocus();
    FormCreate();
    // Counts and preview are real before the window first shows.
    runHandler([this] { FLBox1->ensureRead(); });
    runHandler([this] { FLBox2->ensureRead(); });
    centerOnDesktop(this);
}

TForm1::Pane TForm1::createPane(int side, int left, const QString &caption,
                                SharedListing startEntries)
{
    const QString n = QString::number(side);
    auto *box =
        place(new QGroupBox(caption, this), QStringLiteral("GBox") + n, QRect(left, 8, 180, 240));
    auto *drives =
        place(new TDriveComboBox(box), QStringLiteral("DCBox") + n, QRect(16, 24, 148, 19));
    auto *folders = place(new TDirectoryListBox(std::move(startEntries), box),
                          QStringLiteral("DLBox") + n, QRect(16, 48, 148, 84));
    auto *files =
        place(new TFileListBox(box), QStringLiteral("FLBox") + n, QRect(16, 137, 148, 69));
    auto *mask = createEdit(box, QStringLiteral("Edit") + n, QRect(16, 211, 36, 20),
                            QStringLiteral("*.*"), 8);
    auto *count = place(new QLabel(countCaption(250), box), QStringLiteral("Lab") + n,
                        QRect(56, 211, 108, 20));
    count->setAlignment(Qt::AlignCenter);
    count->setTextFormat(Qt::PlainText);
    // The face here is wider than the one the box was sized for: a six-digit count must fit.
    count->setFont(fittedFont(count->font(), countCaption(999999), count->width()));
    box->setAccessibleName(caption.trimmed());
    drives->setAccessibleName(paneName(QStringLiteral("Диск"), side));
    folders->setAccessibleName(paneName(QStringLiteral("Папки"), side));
    files->setAccessibleName(paneName(QStringLiteral("Файлы"), side));
    mask->setAccessibleName(paneName(QStringLiteral("Маска файлов"), side));
    count->setAccessibleName(paneName(count->text(), side));
    useWindowColour(drives);
    useWindowColour(folders);
    useWindowColour(files);
    folders->setNameOrder(m_nameOrder);
    files->setNameOrder(m_nameOrder);
    files->setMask(mask->text());
    files->setContextMenuPolicy(Qt::CustomContextMenu);
    folders->setFileList(files);
    drives->setVolumeFolders(&m_volumeFolders);
    drives->setDirList(folders);
    return {box, drives, folders, files, mask, count};
}

void TForm1::createNameOptions()
{
    GBox_Sost = place(new QGroupBox(QStringLiteral("Состав имени нового файла"), this),
                      QStringLiteral("GBox_Sost"), QRect(12, 254, 180, 76));
    Lab_Simv = createLinesLabel(GBox_Sost, QStringLiteral("Lab_Simv"), QRect(8, 24, 56, 40),
                                QStringLiteral("Нач симв\r\n\r\nНач номер"));
    Edit_Simv =
        createEdit(GBox_Sost, QStringLiteral("Edit_Simv"), QRect(64, 22, 100, 20), QString(), 64);
    Edit_Simv->setLayoutDirection(Qt::LeftToRight);
    RxSpin_Numb =
        place(new TRxSpinEdit(GBox_Sost), QStringLiteral("RxSpin_Numb"), QRect(86, 47, 56, 20));
    RxSpin_Numb->setMinValue(0);
    RxSpin_Numb->setMaxValue(9000);
    RxSpin_Numb->setMaxLength(4);
    RxSpin_Numb->setAlignment(Qt::AlignCenter);
    RxSpin_Numb->setValue(1);
    // One label captions both fields: "Нач симв" on its first line, "Нач номер" on its third.
    Lab_Simv->setAccessibleName(QStringLiteral("Нач симв, Нач номер"));
    Lab_Simv->setBuddy(Edit_Simv);
    setAccessibleLabel(RxSpin_Numb, Lab_Simv);
    Edit_Simv->setAccessibleName(QStringLiteral("Нач симв"));
    RxSpin_Numb->setAccessibleName(QStringLiteral("Нач номер"));
}

void TForm1::createModeControls()
{
    CBox_Del = place(new QCheckBox(QStringLiteral("Удалять исходные файлы"), this),
                     QStringLiteral("CBox_Del"), QRect(202, 336, 180, 20));
    CBox_Del->setChecked(true);
    But_Help = createButton(this, QStringLiteral("But_Help"), QRect(202, 387, 88, 25),
                            QStringLiteral("Помощь"), buttonFont());
    But_Start = createButton(this, QStringLiteral("But_Start"), QRect(202, 358, 180, 25),
                             RenameCaption, buttonFont());
}

void TForm1::createPreview()
{
    GBox_Name = place(new QGroupBox(QStringLiteral("Имя нового файла"), this),
                      QStringLiteral("GBox_Name"), QRect(12, 336, 180, 76));
    Lab_Name = createLinesLabel(GBox_Name, QStringLiteral("Lab_Name"), QRect(8, 24, 56, 40),
                                QStringLiteral("Начальн\r\n\r\nКонечн"));
    Lab_File = createLinesLabel(GBox_Name, QStringLiteral("Lab_File"), QRect(64, 24, 110, 40),
                                QStringLiteral("1\r\n\r\n2"));
    Lab_Name->setAccessibleName(QStringLiteral("Начальн, Конечн"));
    Lab_Name->setBuddy(Lab_File);
    Lab_File->setAccessibleName(previewName(Lab_File->text()));
}

void TForm1::createExtensionChoice()
{
    RGroup = place(new TRadioGroup(this), QStringLiteral("RGroup"), QRect(202, 254, 180, 76));
    RGroup->setTitle(QStringLiteral("Расширение нового файла"));
    RGroup->setItems({QStringLiteral("Исходного файла"), QStringLiteral("Другое")});
    RGroup->setItemIndex(0);
    Edit_Mask = createEdit(this, QStringLiteral("Edit_Mask"), QRect(278, 302, 36, 20),
                           QStringLiteral("bmp"), 8);
    Edit_Mask->setAccessibleName(QStringLiteral("Расширение нового файла — Другое"));
    Edit_Mask->setEnabled(false);
}

void TForm1::createCloseButtons()
{
    But_Close = createButton(this, QStringLiteral("But_Close"), QRect(294, 387, 88, 25),
                             QStringLiteral("Закрыть"), buttonFont());
    BitBtn1 = createButton(this, QStringLiteral("BitBtn1"), QRect(182, 88, 28, 28),
                           QStringLiteral("==>"), windowFont());
    BitBtn1->setAccessibleName(QStringLiteral("Папка назначения = исходная"));
}

void TForm1::connectHandlers()
{
    const auto guarded = [this](void (TForm1::*handler)()) { return guardedSlot(this, handler); };
    connect(FLBox1, &TFileListBox::changed, this, guarded(&TForm1::FLBox1Change));
    connect(FLBox2, &TFileListBox::changed, this, guarded(&TForm1::FLBox2Change));
    connect(Edit1, &QLineEdit::textChanged, this, guarded(&TForm1::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, guarded(&TForm1::Edit2Change));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TForm1::BitBtn1Click));
    connect(Edit_Simv, &QLineEdit::textChanged, this, guarded(&TForm1::RxSpin_NumbChange));
    connect(RxSpin_Numb, &TRxSpinEdit::changed, this, guarded(&TForm1::RxSpin_NumbChange));
    connect(RGroup, &TRadioGroup::clicked, this, guarded(&TForm1::RGroupClick));
    connect(But_Start, &QPushButton::clicked, this, guarded(&TForm1::But_StartClick));
    connect(But_Help, &QPushButton::clicked, this, guarded(&TForm1::But_HelpClick));
    connect(But_Close, &QPushButton::clicked, this, guarded(&TForm1::But_CloseClick));
    connect(CBox_Del, &QCheckBox::toggled, this, guarded(&TForm1::CBox_DelClick));
    connect(m_undoAction, &QAction::triggered, this, guarded(&TForm1::undoLastRun));
    connect(m_undoKey, &QShortcut::activated, this, guarded(&TForm1::undoLastRun));
    for (TFileListBox *list : {FLBox1, FLBox2}) {
        connect(list, &QWidget::customContextMenuRequested, this,
                guardedSlot(
                    [this, list](const QPoint &position) { showFileListMenu(list, position); }));
    }
}

void TForm1::setTabOrders()
{
    const QList<QWidget *> order = {
        DLBox1,    DCBox1,   FLBox1,    Edit1,       DLBox2,          DCBox2,
        FLBox2,    Edit2,    Edit_Simv, RxSpin_Numb, RGroup->item(0), RGroup->item(1),
        Edit_Mask, CBox_Del, But_Start, But_Help,    But_Close,       BitBtn1};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// No transient of this window, which would keep it above: the help window goes behind this one
// like any other window, and keeps out of the taskbar itself.
void TForm1::setHelpWindow(QWidget *helpWindow)
{
    m_helpWindow = helpWindow;
}

void TForm1::FormCreate()
{
    RxSpin_Numb->setValue(1);
}

void TForm1::FLBox1Change()
{
    Lab1->setText(countCaption(FLBox1->count()));
    Lab1->setAccessibleName(paneName(Lab1->text(), 1));
    RxSpin_NumbChange();
}

void TForm1::FLBox2Change()
{
    Lab2->setText(countCaption(FLBox2->count()));
    Lab2->setAccessibleName(paneName(Lab2->text(), 2));
    RxSpin_NumbChange();
}

void TForm1::Edit1Change()
{
    FLBox1->setMask(Edit1->text());
}

void TForm1::Edit2Change()
{
    FLBox2->setMask(Edit2->text());
}

void TForm1::BitBtn1Click()
{
    DLBox2->setDirectory(DLBox1->Directory());
}

void TForm1::RxSpin_NumbChange()
{
    // Control characters of the prefix show as symbols; the rule's line breaks stay breaks.
    TNameRule shown = nameRule();
    shown.Prefix = toBytes(withVisibleControls(Edit_Simv->text()));
    Lab_File->setText(captionText(fromBytes(MakePreviewText(shown))));
    Lab_File->setAccessibleName(previewName(Lab_File->text()));
}

void TForm1::RGroupClick()
{
    Edit_Mask->setEnabled(RGroup->ItemIndex() == 1);
}

void TForm1::CBox_DelClick()
{
    But_Start->setText(CBox_Del->isChecked() ? RenameCaption : CopyCaption);
}

void TForm1::But_HelpClick()
{
    if (!m_helpWindow)
        return;
    m_helpWindow->setWindowState(m_helpWindow->windowState() & ~Qt::WindowMinimized);
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TForm1::But_CloseClick()
{
    close();
}

void TForm1::But_StartClick()
{
    if (FLBox1->count() == 0)
        return;
    // A folder gone since it was shown (its pane has not followed yet) gets the error box of a
    // folder that cannot be read.
    FolderReader().checkFolder(FLBox1->Directory());
    FolderReader().checkFolder(DLBox2->Directory());
    if (!askAboutSystemFiles())
        return;

    const TBatchSettings settings = batchSettings();
    int undoError = 0;
    {
        const QPointer<QWidget> focused = focusWidget();
        const BusyCursor busy(true);
        beginRun();
        const auto end = qScopeGuard([this, focused] { endRun(focused); });
        undoError = runBatch(settings);
        rereadLists();
    }
    // Only once input is taken again: the box must be answerable.
    if (undoError)
        tell(runNotKeptText(!settings.DeleteSource, undoError));
}

void TForm1::undoLastRun()
{
    const std::optional<UndoOffer> offer = NewestUndo();
    if (!offer || !askYesNo(undoQuestion(*offer), QMessageBox::No))
        return;

    UndoReport report;
    {
        const QPointer<QWidget> focused = focusWidget();
        const BusyCursor busy(true);
        beginRun();
        const auto end = qScopeGuard([this, focused] { endRun(focused); });
        // The window keeps repainting, as during a run.
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        report = UndoNewestRun([&sinceRepaint](std::size_t) {
            if (sinceRepaint.elapsed() < RepaintInterval)
                return;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.restart();
        });
        rereadLists();
    }
    // Only once input is taken again: the box must be answerable.
    if (const QString stayed = undoStayedText(report); !stayed.isEmpty())
        tell(stayed);
}

void TForm1::reportRecovery(const std::vector<RecoveredRun> &recovered)
{
    if (const QString text = recoveryText(recovered); !text.isEmpty())
        tell(text);
}

void TForm1::tell(const QString &text)
{
    QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TForm1::showFileListMenu(TFileListBox *list, const QPoint &position)
{
    // The history may have changed since the last look: another instance may have run or
    // undone meanwhile.
    const UndoItem item = undoItem(NewestUndo());
    m_undoAction->setText(item.text);
    m_undoAction->setEnabled(item.enabled);
    auto *menu = new QMenu(list);
    menu->setObjectName(QStringLiteral("FileListMenu"));
    menu->setAccessibleName(list->accessibleName());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_undoAction);
    menu->popup(list->viewport()->mapToGlobal(position));
}

// Both lists read again; where they show one folder, as in a rename in place, one enumeration
// serves both, as at start-up.
void TForm1::rereadLists()
{
    if (FLBox1->Directory() == FLBox2->Directory()) {
        const std::string &folder = FLBox1->Directory();
        SharedListing listing =
            FolderWatch::of(folder)->read([&] { return FolderReader().listing(folder); });
        FLBox1->offerListing(FLBox1->Directory(), listing);
        FLBox2->offerListing(FLBox2->Directory(), std::move(listing));
    }
    FLBox1->Update();
    FLBox2->Update();
}

// The run takes no input: what the user clicks or types meanwhile is dropped, and the focus
// waits on the window itself, so disabling the focused control does not pass it (and the next
// Enter) on to But_Close. Nothing follows the disk behind the run's back: its own changes show
// by the re-read at its end, anyone else's after it.
void TForm1::beginRun()
{
    FolderWatch::holdAll();
    m_inputBlocker->block();
    setFocus(Qt::OtherFocusReason);
    setRunControlsEnabled(false);
}

void TForm1::endRun(const QPointer<QWidget> &focused)
{
    FolderWatch::releaseAll();
    m_inputBlocker->release();
    setRunControlsEnabled(true);
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

int TForm1::runBatch(const TBatchSettings &settings)
{
    // The window keeps repainting during a long run; its input waits to be dropped at the end.
    // The source list's current item shows the position reached, the last one included.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    std::vector<std::string> sources = FLBox1->fullPaths();
    const std::size_t last = sources.size() - 1;
    int undoError = 0;
    RunBatch(
        settings, std::move(sources),
        [this, &sinceRepaint, last](std::size_t position) {
            if (sinceRepaint.elapsed() < RepaintInterval && position != last)
                return;
            FLBox1->setItemIndex(int(position));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.restart();
        },
        &undoError);
    return undoError;
}

bool TForm1::askAboutSystemFiles()
{
    for (std::string_view name : SystemFileNames) {
        const QString item = QString::fromLatin1(name.data(), qsizetype(name.size()));
        if (FLBox1->indexOf(item) >= 0 && !confirmSystemFolder())
            return false;
    }
    return true;
}

bool TForm1::confirmSystemFolder()
{
    return askYesNo(captionText(SystemFolderQuestion), QMessageBox::Yes);
}

// The window's questions: its caption, the question icon, Да and Нет. The buttons' texts are
// the program's own, as Qt's Russian ones give them: those come with qt6-translations-l10n,
// which may be missing.
bool TForm1::askYesNo(const QString &question, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, windowTitle(), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Нет"));
    box.setDefaultButton(defaultButton);
    return box.exec() == QMessageBox::Yes;
}

void TForm1::setRunControlsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != But_Close && !child->isWindow())
            child->setEnabled(enabled);
    }
    if (enabled)
        RGroupClick();
}

TNameRule TForm1::nameRule() const
{
    TNameRule rule;
    rule.Prefix = toBytes(Edit_Simv->text());
    rule.Start = static_cast<std::int32_t>(std::llround(RxSpin_Numb->Value()));
    rule.Count = FLBox1->count();
    rule.ExtensionKind = RGroup->ItemIndex() == 1 ? ekCustom : ekSource;
    rule.CustomExt = toBytes(Edit_Mask->text());
    return rule;
}

TBatchSettings TForm1::batchSettings() const
{
    TBatchSettings settings;
    settings.Rule = nameRule();
    settings.DestFolder = withTrailingSlash(DLBox2->Directory());
    settings.DeleteSource = CBox_Del->isChecked();
    return settings;
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        But_Close->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
