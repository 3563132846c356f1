// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ListedFiles.h"

#include "controls/MaskMatcher.h"
#include "controls/NameOrder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

// An empty selection: its rows are an empty vector, not null, so it counts as complete, its size
// is 0 and name() throws for every row. It has no order, and its serial is 0.
ListedFiles::ListedFiles()
    : m_names(std::make_shared<const FolderNames>()),
      m_rows(std::make_shared<const std::vector<std::uint32_t>>())
{}

// The order must not be null, because its serial is read here. Rows stay unset until
// selectInOrder() or selectUnordered() fills them.
ListedFiles::ListedFiles(SharedListing names, const QString &mask, std::shared_ptr<NameOrder> order)
    : m_names(std::move(names)), m_mask(mask), m_order(std::move(order)),
      m_orderSerial(m_order->serial())
{}

std::shared_ptr<const ListedFiles> ListedFiles::select(SharedListing names, const QString &mask,
                                                       std::shared_ptr<NameOrder> order,
                                                       std::size_t leadingRows)
{
    // Selections of this listing are held weakly. Expired ones are dropped first, so each lock
    // below yields a live selection.
    auto &shown = names->m_selections;
    std::erase_if(shown, [](const auto &held) { return held.expired(); });
    for (const auto &held : shown) {
        std::shared_ptr<const ListedFiles> selection = held.lock();
        // The mask is compared as text, so "*.TXT" and "*.txt" get separate selections even when
        // they would match alike. The order is compared by serial.
        if (selection->m_mask == mask && selection->m_orderSerial == order->serial())
            return selection;
    }
    // Built with new because the constructor is private, out of make_shared's reach.
    std::shared_ptr<ListedFiles> selection(new ListedFiles(names, mask, order));
    // A small listing is ordered whole. A larger one is ordered only if filesInOrderIfQuick()
    // gives an order; otherwise only the leading rows and the last are found.
    if (names->fileCount() <= SortedAtOnce)
        selection->selectInOrder(names->filesInOrder(*order));
    else if (auto files = names->filesInOrderIfQuick(*order))
        selection->selectInOrder(files);
    else
        selection->selectUnordered(leadingRows);
    // The listing keeps only a weak reference, so the selection lives as long as some list holds
    // it.
    shown.push_back(selection);
    return selection;
}

// The listing's order is not known: the matching files, found in the listing's own order, are
// sorted among themselves when they are few, else only their first and last rows are found.
void ListedFiles::selectUnordered(std::size_t leadingRows)
{
    // Each file goes into matched once per matching piece, so its index repeats. The reserve is
    // only a first guess, since several pieces can match one file.
    const FolderNames &names = *m_names;
    const MaskMatcher matcher(m_mask);
    const bool folds = matcher.needsFoldedText();
    std::vector<std::uint32_t> matched;
    matched.reserve(names.fileCount());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        if (names.kind(i) != EntryKind::File)
            continue;
        const bool ascii = names.isAscii(i);
        // Folded text is made only when some piece needs it and the name is not plain ASCII;
        // otherwise an empty view is passed.
        const int count = matcher.matchCount(
            names.name(i), ascii, folds && !ascii ? names.foldedText(i) : std::u32string_view());
        for (int piece = 0; piece < count; ++piece)
            matched.push_back(i);
    }
    // The size is known here even when the order is not, because duplicates are already counted.
    m_size = matched.size();
    // Few matches: only these are sorted. orderWithoutKeeping() gives indices into matchedNames,
    // which are mapped back to listing indices; the rows are then complete, so the order is let
    // go.
    if (matched.size() <= SortedAtOnce) {
        std::vector<std::string_view> matchedNames;
        for (const std::uint32_t i : matched)
            matchedNames.push_back(names.name(i));
        auto rows = std::make_shared<std::vector<std::uint32_t>>();
        rows->reserve(matched.size());
        for (const std::uint32_t index : m_order->orderWithoutKeeping(matchedNames))
            rows->push_back(matched[index]);
        m_rows = std::move(rows);
        m_order.reset();
        return;
    }
    // This branch is reached only with more than SortedAtOnce matches, so matched is never empty
    // and ends.last indexes a real row. The order is kept for complete().
    const NameOrder::Ends ends = m_order->ends(
        matched.size(), [&](std::size_t at) { return names.name(matched[at]); },
        [&](std::size_t at) { return names.isAscii(matched[at]); }, leadingRows);
    for (const std::uint32_t index : ends.leading)
        m_leading.push_back(matched[index]);
    m_last = matched[ends.last];
}

std::string_view ListedFiles::name(std::size_t row) const
{
    if (row >= m_size)
        throw std::out_of_range("no such row");
    // While incomplete, only the leading rows and the last are answered directly. Any other row
    // sorts everything first. For example, with m_size 10000 and 40 leading rows, rows 0 to 39 and
    // 9999 cost nothing, while row 40 triggers complete().
    if (!m_rows) {
        if (row < m_leading.size())
            return m_names->name(m_leading[row]);
        if (row + 1 == m_size)
            return m_names->name(m_last);
        complete();
    }
    return m_names->name((*m_rows)[row]);
}

void ListedFiles::complete() const
{
    // Does nothing once complete. Otherwise it orders the whole listing and reapplies the mask to
    // it.
    if (!m_rows)
        selectInOrder(m_names->filesInOrder(*m_order));
}

namespace {

// How many times each file is listed, in the listing's own order: its names are read one
// after the other, not in list order, which would take them from all over the listing.
template <typename Count>
std::vector<Count> matchCounts(const FolderNames &names, const MaskMatcher &matcher)
{
    // Counts are indexed by listing index and stay 0 for entries that are not files or that match
    // no piece.
    const bool folds = matcher.needsFoldedText();
    std::vector<Count> counts(names.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names.kind(i) != EntryKind::File)
            continue;
        const bool ascii = names.isAscii(i);
        counts[i] = Count(matcher.matchCount(
            names.name(i), ascii, folds && !ascii ? names.foldedText(i) : std::u32string_view()));
    }
    return counts;
}

template <typename Count>
std::vector<std::uint32_t> rowsInOrder(const FolderNames &names, const MaskMatcher &matcher,
                                       const std::vector<std::uint32_t> &files)
{
    // A count never exceeds the piece count, so uint8 holds it whenever there are at most 255
    // pieces. The sum is the exact number of rows, used for the reserve.
    const std::vector<Count> counts = matchCounts<Count>(names, matcher);
    std::size_t total = 0;
    for (const Count count : counts)
        total += count;
    std::vector<std::uint32_t> rows;
    rows.reserve(total);
    // Each file, in list order, is repeated once per matching piece; a file that matches nothing
    // adds no row.
    for (const std::uint32_t i : files)
        rows.insert(rows.end(), counts[i], i);
    return rows;
}

} // namespace

void ListedFiles::selectInOrder(
    const std::shared_ptr<const std::vector<std::uint32_t>> &files) const
{
    const MaskMatcher matcher(m_mask);
    // A single match-all piece shares the ordered file vector itself instead of building rows.
    if (matcher.listsEveryNameOnce())
        m_rows = files;
    else if (matcher.pieceCount() <= std::numeric_limits<std::uint8_t>::max())
        m_rows = std::make_shared<const std::vector<std::uint32_t>>(
            rowsInOrder<std::uint8_t>(*m_names, matcher, *files));
    else
        m_rows = std::make_shared<const std::vector<std::uint32_t>>(
            rowsInOrder<std::uint32_t>(*m_names, matcher, *files));
    // The size replaces the count from selectUnordered() with the same value.
    m_size = m_rows->size();
    // Leading rows and the order are no longer needed once every row is known. m_last is left as
    // it is, and name() does not read it from then on.
    m_leading = {};
    m_order.reset();
}
