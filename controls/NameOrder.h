// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/SortKeyMaker.h"

#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Sorts names into the order of NameCollation, doing the collation work once per distinct
// name: it remembers every name it has sorted with its place among all the names it holds, so
// a list read again (another mask, the same folder in the other pane) sorts by those places
// alone. Only what follows from a name itself is kept, never which names a folder holds.
//
// Memory is bounded: once more than `capacity` names are held, those not seen for the longest
// are dropped until at most half of it remains; the names of the sort under way always stay.
class NameOrder
{
public:
    static constexpr std::size_t DefaultCapacity = std::size_t(1) << 18;

    explicit NameOrder(const QLocale &locale = QLocale(), std::size_t capacity = DefaultCapacity);
    NameOrder(const NameOrder &) = delete;
    NameOrder &operator=(const NameOrder &) = delete;

    void sort(std::vector<std::string> &names);
    // The order of names without moving them: the index of the name at each place.
    std::vector<std::uint32_t> order(const std::vector<std::string_view> &names);
    // As above, keeping nothing: every name's key is made and dropped again. For a caller
    // that keeps the order itself, of names it holds itself.
    std::vector<std::uint32_t> orderWithoutKeeping(const std::vector<std::string_view> &names);
    // Whether a comes before b, without making either key.
    bool before(std::string_view a, std::string_view b) const;
    // The indices of the first count names of that order, in order, and of the last name,
    // found without making a key for any: what a long list shows (and measures its rows by)
    // before it is all sorted.
    struct Ends
    {
        std::vector<std::uint32_t> leading;
        std::uint32_t last = 0;
    };
    Ends ends(const std::vector<std::string_view> &names, std::size_t count) const;
    // As above, for size names given one by one by nameAt(i), with whether each is plain ASCII
    // by asciiAt(i).
    template <typename NameAt, typename AsciiAt>
    Ends ends(std::size_t size, const NameAt &nameAt, const AsciiAt &asciiAt,
              std::size_t count) const;
    // Tells orders apart for the whole run of the program, also once one has been destroyed.
    std::uint64_t serial() const { return m_serial; }

    // Distinct names held.
    std::size_t size() const { return m_entries.size(); }
    // Names whose collation key was made, since construction.
    std::size_t keysMade() const { return m_keysMade; }

private:
    struct Entry
    {
        std::size_t offset; // of the name in m_bytes, its key right after it
        std::uint32_t nameLength;
        std::uint32_t keyLength;
        std::uint32_t rank;     // place among all names held
        std::uint32_t lastSeen; // the sort that last met it
    };

    std::string_view nameOf(const Entry &entry) const;
    std::string_view keyOf(const Entry &entry) const;
    bool before(std::uint32_t a, std::uint32_t b) const;

    std::uint32_t find(std::string_view name, std::uint32_t hash) const;
    void addMissing(const std::vector<std::string_view> &names, std::vector<std::uint32_t> &ids,
                    std::size_t missing, std::size_t missingBytes);
    std::uint32_t findOrAdd(std::string_view name, std::uint32_t hash,
                            std::vector<std::uint32_t> &added);
    void placeInTable(std::uint32_t id);
    void growTable(std::size_t entries);
    void insertInOrder(std::vector<std::uint32_t> added);
    void renumber();
    void dropUnseen();

    SortKeyMaker m_keys;
    std::size_t m_capacity;
    std::string m_bytes;
    std::vector<Entry> m_entries;
    // Open addressing: the name's hash in the high half, entry index + 1 in the low; 0 is free.
    std::vector<std::uint64_t> m_table;
    std::vector<std::uint32_t> m_order; // entry indices in list order
    std::uint32_t m_sorts = 0;
    std::size_t m_keysMade = 0;
    std::uint64_t m_serial;
};

// The count first names kept in a heap whose top is the last of them, and the last name so
// far. Names are taken in pairs and compared with each other first: only the first of a pair
// can go into the heap and only the second can be the last, so three comparisons serve two
// names (most names are told apart by their first characters).
template <typename NameAt, typename AsciiAt>
NameOrder::Ends NameOrder::ends(std::size_t size, const NameAt &nameAt, const AsciiAt &asciiAt,
                                std::size_t count) const
{
    Ends found;
    if (size == 0)
        return found;
    count = std::min(count, size);
    struct Held
    {
        std::uint32_t index = 0;
        SortKeyMaker::Text text;
    };
    const auto before = [this](Held &a, Held &b) {
        const int byKey = m_keys.compare(a.text, b.text);
        return byKey != 0 ? byKey < 0 : a.text.bytes() < b.text.bytes();
    };
    std::vector<Held> heap;
    heap.reserve(count);
    const auto offer = [&](Held &name) {
        if (heap.size() < count) {
            heap.push_back(name);
            std::push_heap(heap.begin(), heap.end(), before);
            return true;
        }
        if (count == 0 || !before(name, heap.front()))
            return false;
        std::pop_heap(heap.begin(), heap.end(), before);
        std::swap(heap.back(), name);
        std::push_heap(heap.begin(), heap.end(), before);
        return true;
    };
    Held last{0, SortKeyMaker::Text(nameAt(0), asciiAt(0))};
    Held first, second;
    for (std::uint32_t i = 0; i < size; i += 2) {
        first.index = i;
        first.text.reset(nameAt(i), asciiAt(i));
        if (i + 1 == size) {
            if (before(last, first))
                last = first;
            offer(first);
            break;
        }
        second.index = i + 1;
        second.text.reset(nameAt(i + 1), asciiAt(i + 1));
        Held *low = &first, *high = &second;
        if (before(second, first))
            std::swap(low, high);
        if (before(last, *high))
            last = *high;
        // The second of the pair can only go in once the first has.
        if (offer(*low))
            offer(*high);
    }
    std::sort_heap(heap.begin(), heap.end(), before);
    found.leading.reserve(heap.size());
    for (const Held &held : heap)
        found.leading.push_back(held.index);
    found.last = last.index;
    return found;
}
