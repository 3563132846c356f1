// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/NameCollation.h"

#include <QAbstractListModel>
#include <vector>

// The rows of a file list: one per listed name, kept as bytes and decoded when shown.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row at once (one model reset, however long the list).
    void setNames(std::vector<std::string> names);
    const std::vector<std::string> &names() const { return m_names; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> m_names;
};
