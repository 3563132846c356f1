#include "controls/TDirectoryListBox.h"

#include "controls/FolderPath.h"
#include "controls/QuilloryApplication.h"
#include "controls/TDriveComboBox.h"
#include "controls/TFileListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int DepthRole = Qt::UserRole + 1;

// Draws each entry shifted right by its depth in the folder tree.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex &index) { return 8 * index.data(DepthRole).toInt(); }
};

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent), m_folder(workingFolder())
{
    setItemDelegate(new IndentDelegate(this));
    // Like the platform's list boxes: long names are cut at the edge, rows keep their height.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    rebuild(m_reader.readFolders(m_folder, NameCollation()));
}

std::string TDirectoryListBox::Directory() const
{
    return m_folder;
}

// Everything that can fail happens before the first change, so a failed move changes nothing.
void TDirectoryListBox::setDirectory(const std::string &folder)
{
    if (folder.empty())
        return;
    const std::string target = normalFolder(folder);
    if (target == m_folder)
        return;
    const auto subfolders = m_reader.readFolders(target, NameCollation());
    m_folder = target;
    if (m_driveCombo)
        m_driveCombo->followFolder(m_folder);
    rebuild(subfolders);
    if (m_fileList)
        m_fileList->setDirectory(m_folder);
    emit changed();
}

void TDirectoryListBox::setFileList(TFileListBox *fileList)
{
    m_fileList = fileList;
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
    QuilloryApplication::runHandler([this, row] { openEntry(row); });
}

void TDirectoryListBox::rebuild(const std::vector<std::string> &subfolders)
{
    clear();
    const std::vector<FolderStep> chain = folderChain(m_folder);
    for (std::size_t depth = 0; depth < chain.size(); ++depth)
        addEntry(decodedName(chain[depth].name), chain[depth].path, int(depth), true);
    for (const std::string &sub : subfolders)
        addEntry(decodedName(sub), joinPath(m_folder, sub), int(chain.size()), false);
    setCurrentRow(int(chain.size()) - 1);
}

void TDirectoryListBox::addEntry(const QString &text, const std::string &path, int depth, bool open)
{
    auto *entry = new QListWidgetItem(
        style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon), text,
        this);
    entry->setData(PathRole, QByteArray::fromStdString(path));
    entry->setData(DepthRole, depth);
}
