// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/SortKeyMaker.h"

#include <QLocale>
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
    // The indices of the first count names of that order, in order, and of the last name,
    // found without making a key for any: what a long list shows (and measures its rows by)
    // before it is all sorted.
    struct Ends
    {
        std::vector<std::uint32_t> leading;
        std::uint32_t last = 0;
    };
    Ends ends(const std::vector<std::string_view> &names, std::size_t count) const;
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
