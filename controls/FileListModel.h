// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/ListedFiles.h"

#include <QAbstractListModel>
#include <memory>
#include <string_view>

// The rows of a file list: one per listed name, kept as bytes in the listing they come from
// and decoded when shown.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr);

    // Replaces every row at once (one model reset, however long the list).
    void setRows(std::shared_ptr<const ListedFiles> rows);
    const ListedFiles &rows() const { return *m_rows; }
    std::string_view name(std::size_t row) const { return m_rows->name(row); }

    // Without asking rowCount() and columnCount() again: a view laying out a long list asks
    // for every row's index.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const ListedFiles> m_rows;
};
