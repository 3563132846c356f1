#pragma once

#include "controls/NameCollation.h"

#include <QAbstractListModel>
#include <vector>

// The rows of a file list: one per listed name, shown by its decoded text.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row at once (one model reset, however long the list).
    void setNames(std::vector<ListedName> names);
    const std::vector<ListedName> &names() const { return m_names; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<ListedName> m_names;
};
