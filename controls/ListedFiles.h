// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/FolderNames.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class NameOrder;

// The rows of a file list: the files of one listing that a mask selects, in list order (a
// name that two pieces of the mask match is listed twice). Lists that show the same listing
// through the same mask and order share one.
//
// Its length is known at once. A long selection from a listing whose order is not known yet
// knows at first only its leading rows, enough for a list to show, and its last one, which a
// list measures its rows by; the rest is sorted at the first need of another row, or at
// complete(). Either way the rows are the same.
class ListedFiles
{
public:
    // leadingRows: how many rows a list needs before the rest may wait.
    static std::shared_ptr<const ListedFiles> select(SharedListing names, const QString &mask,
                                                     std::shared_ptr<NameOrder> order,
                                                     std::size_t leadingRows);
    // No rows.
    ListedFiles();

    std::size_t size() const { return m_size; }
    // Row i's name; throws std::out_of_range beyond the last row.
    std::string_view name(std::size_t row) const;
    bool isComplete() const { return m_rows != nullptr; }
    // Sorts what is not sorted yet.
    void complete() const;

    // Selections from a listing with as many files or fewer are sorted whole at once.
    static constexpr std::size_t SortedAtOnce = 4096;

private:
    ListedFiles(SharedListing names, const QString &mask, std::shared_ptr<NameOrder> order);
    void selectInOrder(const std::shared_ptr<const std::vector<std::uint32_t>> &files) const;
    void selectUnordered(std::size_t leadingRows);

    SharedListing m_names;
    QString m_mask;
    mutable std::shared_ptr<NameOrder> m_order; // until complete
    std::uint64_t m_orderSerial = 0;
    mutable std::size_t m_size = 0;
    // All rows as indices into the listing, once known; else the leading ones.
    mutable std::shared_ptr<const std::vector<std::uint32_t>> m_rows;
    mutable std::vector<std::uint32_t> m_leading;
    std::uint32_t m_last = 0;
};
