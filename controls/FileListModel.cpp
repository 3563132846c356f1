// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FileListModel.h"

#include "controls/NameCollation.h"

FileListModel::FileListModel(QObject *parent)
    : QAbstractListModel(parent), m_rows(std::make_shared<const ListedFiles>())
{}

void FileListModel::setRows(std::shared_ptr<const ListedFiles> rows)
{
    // A reset rather than row inserts or removals: views drop their indexes and selection and ask
    // for the row count again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QModelIndex FileListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The bounds are checked against the listing's size directly, without calling rowCount().
    if (row < 0 || column != 0 || parent.isValid() || std::size_t(row) >= m_rows->size())
        return {};
    return createIndex(row, column);
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows->size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // Only the display role has data; the name is decoded from its bytes by shownName each time a
    // row is shown.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return shownName(m_rows->name(std::size_t(index.row())));
}
