// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TFileListBox.h"

#include "controls/AccessibleControls.h"
#include "controls/BusyCursor.h"
#include "controls/EInOutError.h"
#include "controls/FileListModel.h"
#include "controls/FolderPath.h"
#include "controls/FolderWatch.h"
#include "controls/HandlerGuard.h"
#include "controls/ListBoxLook.h"
#include "controls/NameCollation.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>

namespace {

// The busy cursor shows once a read reaches this many entries, while the folder is still read.
constexpr std::size_t BusyThreshold = 100;
// The height of a row in the window's font.
constexpr int ItemHeight = 13;
// The fewest rows a long list sorts before it first shows.
constexpr std::size_t LeadingRows = 64;

bool isMouseEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

TFileListBox::TFileListBox(QWidget *parent)
    : QListView(parent), m_model(new FileListModel(this)), m_folder(startFolder())
{
    setModel(m_model);
    setUniformItemSizes(true);
    applyListBoxLook(this);
    announceCurrentItemOnFocus(this);
}

TFileListBox::~TFileListBox() = default;

std::string TFileListBox::Directory() const
{
    return m_folder;
}

void TFileListBox::setDirectory(const std::string &folder)
{
    if (folder.empty())
        return;
    const std::string target = normalFolder(folder);
    if (target == m_folder)
        return;
    if (m_firstReadTried) {
        read(target);
        return;
    }
    m_reader.checkFolder(target);
    m_folder = target;
}

QString TFileListBox::Mask() const
{
    return m_mask;
}

void TFileListBox::setMask(const QString &mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    if (m_firstReadTried)
        read(m_folder, Reading::MayKeep);
}

int TFileListBox::count() const
{
    return m_model->rowCount();
}

QString TFileListBox::itemText(int index) const
{
    return decodedName(m_model->name(std::size_t(index)));
}

std::string TFileListBox::itemName(int index) const
{
    return std::string(m_model->name(std::size_t(index)));
}

int TFileListBox::indexOf(const QString &text) const
{
    const ListedFiles &rows = m_model->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (decodedName(rows.name(i)).compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int TFileListBox::ItemIndex() const
{
    return currentIndex().row();
}

void TFileListBox::setItemIndex(int index)
{
    if (index == ItemIndex())
        return;
    if (index < 0 || index >= count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex item = m_model->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

std::string TFileListBox::FileName() const
{
    const int index = ItemIndex();
    if (index < 0 || !selectionModel()->isRowSelected(index))
        return {};
    return joinPath(m_folder, itemName(index));
}

std::vector<std::string> TFileListBox::fullPaths() const
{
    const ListedFiles &rows = m_model->rows();
    std::vector<std::string> paths;
    paths.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        paths.push_back(joinPath(m_folder, std::string(rows.name(i))));
    return paths;
}

void TFileListBox::Update()
{
    read(m_folder);
}

bool TFileListBox::isListingCurrent() const
{
    return m_read && m_watch && m_listing && m_watch->currentListing() == m_listing;
}

// Once created, the list reads at every change, also after a first read that failed.
void TFileListBox::ensureRead()
{
    if (m_firstReadTried)
        return;
    m_firstReadTried = true;
    read(m_folder);
}

void TFileListBox::setFolderReader(FolderReader reader)
{
    m_reader = std::move(reader);
}

void TFileListBox::offerListing(const std::string &folder, const std::vector<FolderEntry> &entries)
{
    offerListing(folder, std::make_shared<const FolderNames>(entries));
}

void TFileListBox::offerListing(const std::string &folder, SharedListing entries)
{
    m_offeredFolder = folder;
    m_offered = std::move(entries);
    QTimer::singleShot(0, this, [this] { m_offered.reset(); });
}

void TFileListBox::setNameOrder(std::shared_ptr<NameOrder> order)
{
    m_order = std::move(order);
}

void TFileListBox::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // A folder that cannot be read is reported here, not unwound through Qt's show code.
    runHandler([this] { ensureRead(); });
}

// Qt gives focus to the first row on entry; the list keeps none until the user picks one, and
// a screen reader is not told of that row as the focused one meanwhile.
void TFileListBox::focusInEvent(QFocusEvent *event)
{
    const bool hadFocusRow = currentIndex().isValid();
    {
        const QSignalBlocker quiet(hadFocusRow ? nullptr : selectionModel());
        QListView::focusInEvent(event);
    }
    if (!hadFocusRow)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void TFileListBox::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    setViewportMargins(0, 0, frameGuard(this), partRowHeight(this, ItemHeight));
}

void TFileListBox::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

// With no item selected the list still shows where it has the focus: a focus rectangle on the
// first row, where the platform's list kept its caret (an empty list shows it all the same).
void TFileListBox::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    completeSoon();
    if (!hasFocus() || currentIndex().isValid())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = count() > 0 ? visualRect(m_model->index(0))
                              : QRect(0, 0, viewport()->width(), fontMetrics().height());
    option.backgroundColor = palette().color(QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

bool TFileListBox::viewportEvent(QEvent *event)
{
    const bool handled = QListView::viewportEvent(event);
    if (isMouseEvent(event))
        reportIfMoved();
    return handled;
}

void TFileListBox::keyPressEvent(QKeyEvent *event)
{
    QListView::keyPressEvent(event);
    reportIfMoved();
}

// Everything that can fail happens before the first change, so a failed read changes nothing.
// The folder is watched before it is read, so nothing done to it meanwhile goes unseen.
void TFileListBox::read(const std::string &folder, Reading reading)
{
    BusyCursor busy;
    if (!m_order)
        m_order = std::make_shared<NameOrder>();
    std::shared_ptr<FolderWatch> watch =
        m_watch && m_watch->folder() == folder && !m_watch->hasVanished() ? m_watch
                                                                          : FolderWatch::of(folder);
    SharedListing names = listing(folder, *watch, reading, busy);
    const Place kept = reading == Reading::Following ? place() : Place();
    // Rows beyond those a list of this height shows wait until they are needed or the list
    // has been painted.
    const std::size_t leadingRows =
        std::max<std::size_t>(LeadingRows, std::size_t(2 * (height() / ItemHeight + 1)));
    auto rows = ListedFiles::select(names, m_mask, m_order, leadingRows);
    m_folder = folder;
    m_listing = std::move(names);
    useWatch(std::move(watch));
    m_model->setRows(std::move(rows));
    if (reading == Reading::Following)
        restore(kept);
    else
        scrollToTop();
    m_read = true;
    report();
}

// The offered listing, else the watch's current one where the reading may keep it, else a new
// enumeration.
SharedListing TFileListBox::listing(const std::string &folder, FolderWatch &watch, Reading reading,
                                    BusyCursor &busy)
{
    SharedListing names = takeOffered(folder);
    if (!names && reading != Reading::Afresh)
        names = watch.currentListing();
    if (names) {
        m_reader.checkFolder(folder);
        if (names->size() >= BusyThreshold)
            busy.activate();
        return FolderNames::share(folder, std::move(names));
    }
    return watch.read([&] {
        return m_reader.listing(folder, [&busy](std::size_t kept) {
            if (kept >= BusyThreshold)
                busy.activate();
        });
    });
}

void TFileListBox::useWatch(std::shared_ptr<FolderWatch> watch)
{
    if (watch == m_watch)
        return;
    disconnect(m_watchConnection);
    m_watch = std::move(watch);
    // Queued: the watch may end while a list follows it (its folder gone, the pane moves on).
    m_watchConnection = connect(m_watch.get(), &FolderWatch::changed, this,
                                guardedSlot(this, &TFileListBox::followDisk), Qt::QueuedConnection);
}

// A folder that cannot be read just now keeps what it showed, quietly: one that has gone is left
// by the folder list, which moves the pane to a folder that is there.
void TFileListBox::followDisk()
{
    if (!m_read || !m_watch || m_watch->hasVanished())
        return;
    if (FolderWatch::isHeld()) {
        m_watch->tellAfterRelease();
        return;
    }
    if (isListingCurrent())
        return;
    try {
        read(m_folder, Reading::Following);
    } catch (const EInOutError &) {
    }
}

TFileListBox::Place TFileListBox::place() const
{
    Place here;
    const int focus = ItemIndex();
    if (focus >= 0 && focus < count()) {
        here.focus = itemName(focus);
        here.focusRepeat = repeatOf(focus);
        here.selected = selectionModel()->isRowSelected(focus);
    }
    const int top = indexAt(QPoint(1, 1)).row();
    if (top > 0) {
        here.top = itemName(top);
        here.topRepeat = repeatOf(top);
    }
    return here;
}

void TFileListBox::restore(const Place &place)
{
    if (place.focusRepeat >= 0) {
        const int focus = rowOf(place.focus, place.focusRepeat);
        if (focus >= 0)
            selectionModel()->setCurrentIndex(m_model->index(focus),
                                              place.selected ? QItemSelectionModel::ClearAndSelect
                                                             : QItemSelectionModel::NoUpdate);
    }
    // At the top, the list is not laid out to find where a row is: a long one would be whole.
    const int top = place.topRepeat >= 0 ? rowOf(place.top, place.topRepeat) : 0;
    if (top > 0)
        scrollTo(m_model->index(top), QAbstractItemView::PositionAtTop);
    else
        scrollToTop();
}

// Rows of one name stand together: a mask lists a name once per piece it matches.
int TFileListBox::rowOf(const std::string &name, int repeat) const
{
    const ListedFiles &rows = m_model->rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows.name(row) != name)
            continue;
        const std::size_t at = row + std::size_t(repeat);
        return at < rows.size() && rows.name(at) == name ? int(at) : -1;
    }
    return -1;
}

int TFileListBox::repeatOf(int row) const
{
    const std::string_view name = m_model->name(std::size_t(row));
    int repeat = 0;
    while (row - repeat > 0 && m_model->name(std::size_t(row - repeat - 1)) == name)
        ++repeat;
    return repeat;
}

SharedListing TFileListBox::takeOffered(const std::string &folder)
{
    if (m_offeredFolder != folder)
        return {};
    return std::move(m_offered);
}

// The rest of a long list is sorted once control returns to the event loop, after the paint
// that showed its first rows; the program is busy meanwhile, as while it reads.
void TFileListBox::completeSoon()
{
    if (m_completing || m_model->rows().isComplete())
        return;
    m_completing = true;
    QTimer::singleShot(0, this, [this] {
        m_completing = false;
        if (m_model->rows().isComplete())
            return;
        const BusyCursor busy(true);
        runHandler([this] { m_model->rows().complete(); });
    });
}

void TFileListBox::report()
{
    m_lastReported = ItemIndex();
    emit changed();
}

void TFileListBox::reportIfMoved()
{
    if (ItemIndex() != m_lastReported)
        report();
}
