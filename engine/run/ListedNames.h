// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names a folder listed, each with its inode and type: their bytes in one buffer, found
// through one table sized once for all of them, so that a folder of a hundred thousand names
// costs no allocation per name and each listed name is hashed once.
class ListedNames
{
public:
    struct Entry
    {
        std::uint64_t inode = 0;
        unsigned char type = 0;
    };

    void add(std::string_view name, Entry entry);
    // The first look indexes the names added before it; of a name listed twice, the first
    // entry counts.
    const Entry *find(std::string_view name);
    // find for each name, in order. Each name's slot, listed name and bytes are fetched a few
    // names ahead of its turn: a table of a hundred thousand names that no cache holds
    // otherwise costs a wait at each of the three.
    void findAll(const std::vector<std::string_view> &names, std::vector<const Entry *> &found);
    // Indexes the names added so far, ahead of the first look.
    void index();
    std::size_t size() const { return m_names.size(); }
    std::string_view name(std::size_t i) const
    {
        return std::string_view(m_bytes).substr(m_names[i].offset, m_names[i].size);
    }

private:
    struct Name
    {
        Entry entry;
        std::size_t offset;
        std::size_t size;
    };
    // A name's index (plus one; 0 for a free slot) and some bits of its hash, so that a look
    // passes over another name without reading it.
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t name = 0;
    };

    static std::uint32_t hashOf(std::string_view name);
    // The slot that holds name, or the free one where it would go.
    Slot &slotOf(std::string_view name, std::uint32_t hash);

    std::string m_bytes;
    std::vector<Name> m_names;
    std::vector<Slot> m_slots;
    std::size_t m_indexed = 0; // how many names the table holds
};
