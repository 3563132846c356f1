// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TDirectoryListBox.h"

#include "controls/AccessibleControls.h"
#include "controls/EInOutError.h"
#include "controls/FolderPath.h"
#include "controls/FolderWatch.h"
#include "controls/HandlerGuard.h"
#include "controls/ListBoxLook.h"
#include "controls/NameCollation.h"
#include "controls/TDriveComboBox.h"
#include "controls/TFileListBox.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <sys/stat.h>

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int DepthRole = Qt::UserRole + 1;
constexpr int ItemHeight = 16;

// Draws each entry shifted right by its depth in the folder tree, in rows of ItemHeight.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(indent(index), 0, 0, 0);
        const bool focusRow = shifted.state & QStyle::State_HasFocus;
        // The style's own cue is a faint line inside the selection, nearly invisible there.
        shifted.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, shifted, index);
        if (focusRow)
            paintFocusCue(painter, shifted);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return QSize(natural.width() + indent(index), ItemHeight);
    }

private:
    static int indent(const QModelIndex &index) { return 8 * index.data(DepthRole).toInt(); }

    // The classic dotted focus rectangle, every other pixel, in the row's text colour.
    static void paintFocusCue(QPainter *painter, const QStyleOptionViewItem &row)
    {
        const QPalette::ColorGroup group =
            row.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const QPalette::ColorRole role =
            row.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        QPen pen(row.palette.color(group, role), 0);
        pen.setDashPattern({1, 1});
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(row.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// Where a pane goes when its folder has gone: the folders above it, nearest first, then the home
// folder, then the root.
std::vector<std::string> refugesOf(const std::string &folder)
{
    const std::vector<FolderStep> chain = folderChain(folder);
    std::vector<std::string> refuges;
    for (std::size_t i = chain.empty() ? 0 : chain.size() - 1; i-- > 0;)
        refuges.push_back(chain[i].path);
    refuges.push_back(normalFolder(QFile::encodeName(QDir::homePath()).toStdString()));
    refuges.push_back("/");
    return refuges;
}

bool isFolder(const std::string &path)
{
    struct stat entry;
    return ::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent) : TDirectoryListBox(SharedListing(), parent)
{}

TDirectoryListBox::TDirectoryListBox(
    const std::shared_ptr<std::vector<FolderEntry>> &workingFolderEntries, QWidget *parent)
    : TDirectoryListBox(workingFolderEntries
                            ? std::make_shared<const FolderNames>(*workingFolderEntries)
                            : SharedListing(),
                        parent)
{}

TDirectoryListBox::TDirectoryListBox(SharedListing workingFolderEntries, QWidget *parent)
    : QListWidget(parent), m_order(std::make_shared<NameOrder>()), m_folder(startFolder())
{
    setItemDelegate(new IndentDelegate(this));
    applyListBoxLook(this);
    announceCurrentItemOnFocus(this);
    // Whole rows only: the list scrolls by rows, and its folder icons are scaled to the row.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setIconSize(QSize(ItemHeight - 2, ItemHeight - 2));
    std::shared_ptr<FolderWatch> watch = FolderWatch::of(m_folder);
    if (workingFolderEntries)
        m_subfolders = takeSubfolders(std::move(workingFolderEntries));
    else
        m_subfolders = readSubfolders(m_folder, *watch);
    useWatch(std::move(watch));
    rebuild();
}

std::string TDirectoryListBox::Directory() const
{
    return m_folder;
}

// A failed move changes nothing: the file list, which reads the folder again, can still fail
// after this list has moved, and then this list moves back. The new folder is watched before it
// is read, and the old one until the move has succeeded.
void TDirectoryListBox::setDirectory(const std::string &folder)
{
    if (folder.empty())
        return;
    const std::string target = normalFolder(folder);
    if (target == m_folder)
        return;
    std::shared_ptr<FolderWatch> watch = FolderWatch::of(target);
    SharedListing previousSource = m_source;
    std::vector<std::string> subfolders = readSubfolders(target, *watch);
    std::string previous = m_folder;
    std::vector<std::string> previousSubfolders = m_subfolders;
    moveTo(target, std::move(subfolders));
    try {
        offerListing();
        if (m_fileList)
            m_fileList->setDirectory(m_folder);
    } catch (...) {
        moveTo(std::move(previous), std::move(previousSubfolders));
        m_source = std::move(previousSource);
        throw;
    }
    useWatch(std::move(watch));
    emit changed();
}

void TDirectoryListBox::setFileList(TFileListBox *fileList)
{
    m_fileList = fileList;
    offerListing();
    if (m_fileList)
        m_fileList->setDirectory(m_folder);
}

TFileListBox *TDirectoryListBox::FileList() const
{
    return m_fileList;
}

void TDirectoryListBox::setDriveCombo(TDriveComboBox *driveCombo)
{
    m_driveCombo = driveCombo;
}

TDriveComboBox *TDirectoryListBox::DriveCombo() const
{
    return m_driveCombo;
}

std::string TDirectoryListBox::entryPath(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? entry->data(PathRole).toByteArray().toStdString() : std::string();
}

void TDirectoryListBox::openEntry(int row)
{
    setDirectory(entryPath(row));
}

void TDirectoryListBox::setFolderReader(FolderReader reader)
{
    m_reader = std::move(reader);
}

void TDirectoryListBox::setNameOrder(std::shared_ptr<NameOrder> order)
{
    m_order = order ? std::move(order) : std::make_shared<NameOrder>();
}

void TDirectoryListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    setViewportMargins(0, 0, frameGuard(this), partRowHeight(this, ItemHeight));
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (const QListWidgetItem *entry = itemAt(event->position().toPoint()))
        openGuarded(row(entry));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (currentRow() >= 0)
        openGuarded(currentRow());
}

// A folder that cannot be entered is reported here, not unwound through Qt's event code.
void TDirectoryListBox::openGuarded(int row)
{
    runHandler([this, row] { openEntry(row); });
}

void TDirectoryListBox::moveTo(std::string folder, std::vector<std::string> subfolders)
{
    m_folder = std::move(folder);
    m_subfolders = std::move(subfolders);
    if (m_driveCombo)
        m_driveCombo->followFolder(m_folder);
    rebuild();
}

// One enumeration serves this list and, at the same moment, its file list.
std::vector<std::string> TDirectoryListBox::readSubfolders(const std::string &folder,
                                                           FolderWatch &watch)
{
    return takeSubfolders(watch.read([&] { return m_reader.listing(folder); }));
}

std::vector<std::string> TDirectoryListBox::takeSubfolders(SharedListing entries)
{
    std::vector<std::string> subfolders = FolderReader::selectFolders(*entries, *m_order);
    m_source = entries;
    m_listing = std::move(entries);
    QTimer::singleShot(0, this, [this] { m_listing.reset(); });
    return subfolders;
}

void TDirectoryListBox::offerListing()
{
    if (!m_fileList || !m_listing)
        return;
    m_fileList->offerListing(m_folder, std::move(m_listing));
}

void TDirectoryListBox::useWatch(std::shared_ptr<FolderWatch> watch)
{
    if (watch == m_watch)
        return;
    disconnect(m_watchConnection);
    m_watch = std::move(watch);
    // Queued: following may move the pane, which ends the watch that told.
    m_watchConnection =
        connect(m_watch.get(), &FolderWatch::changed, this,
                guardedSlot(this, &TDirectoryListBox::followDisk), Qt::QueuedConnection);
}

// One enumeration serves every list of the folder: the first to follow reads it, the others
// take the watch's current listing.
void TDirectoryListBox::followDisk()
{
    if (FolderWatch::isHeld()) {
        m_watch->tellAfterRelease();
        return;
    }
    if (m_watch->hasVanished()) {
        leaveVanishedFolder();
        return;
    }
    SharedListing listing = m_watch->currentListing();
    if (listing && listing == m_source)
        return;
    try {
        if (!listing)
            listing = m_watch->read([this] { return m_reader.listing(m_folder); });
    } catch (const EInOutError &) {
        // A folder that cannot be read keeps its entries; one whose path leads nowhere now (an
        // ancestor renamed, or its end not told yet) is left.
        if (!isFolder(m_folder))
            leaveVanishedFolder();
        return;
    }
    m_source = listing;
    std::vector<std::string> subfolders = FolderReader::selectFolders(*listing, *m_order);
    if (subfolders == m_subfolders)
        return;
    m_subfolders = std::move(subfolders);
    rebuildInPlace();
}

// Quietly: the pane just shows where it is now, as after any move.
void TDirectoryListBox::leaveVanishedFolder()
{
    const std::string vanished = m_folder;
    for (const std::string &refuge : refugesOf(vanished)) {
        try {
            setDirectory(refuge);
        } catch (const EInOutError &) {
            continue;
        }
        if (m_folder != vanished)
            return;
    }
}

// The style's two folder icons are made once for all entries.
void TDirectoryListBox::rebuild()
{
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const std::vector<FolderStep> chain = folderChain(m_folder);
    for (std::size_t depth = 0; depth < chain.size(); ++depth)
        addEntry(openIcon, shownName(chain[depth].name), chain[depth].path, int(depth));
    for (const std::string &sub : m_subfolders)
        addEntry(closedIcon, shownName(sub), joinPath(m_folder, sub), int(chain.size()));
    setCurrentRow(int(chain.size()) - 1);
}

void TDirectoryListBox::rebuildInPlace()
{
    const std::string selected = entryPath(currentRow());
    const int scroll = verticalScrollBar()->value();
    rebuild();
    for (int row = 0; row < count(); ++row) {
        if (entryPath(row) == selected) {
            setCurrentRow(row);
            break;
        }
    }
    verticalScrollBar()->setValue(scroll);
}

void TDirectoryListBox::addEntry(const QIcon &icon, const QString &text, const std::string &path,
                                 int depth)
{
    auto *entry = new QListWidgetItem(icon, text, this);
    entry->setData(PathRole, QByteArray::fromStdString(path));
    entry->setData(DepthRole, depth);
}
