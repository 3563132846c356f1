// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/ListedNames.h"

#include <functional>

void ListedNames::add(std::string_view name, Entry entry)
{
    // The offset is the buffer's size before the append, which lets name(i) slice the bytes back
    // out. Names added after an index leave m_indexed behind, so the next look indexes again.
    m_names.push_back({entry, m_bytes.size(), name.size()});
    m_bytes += name;
}

const ListedNames::Entry *ListedNames::find(std::string_view name)
{
    if (m_indexed != m_names.size())
        index();
    // When no name was ever added, index is skipped, and there is no table to look in.
    if (m_slots.empty())
        return nullptr;
    const auto slot = slotOf(name, hashOf(name));
    // Slot names hold the index plus one.
    return slot.name ? &m_names[slot.name - 1].entry : nullptr;
}

void ListedNames::findAll(const std::vector<std::string_view> &names,
                          std::vector<const Entry *> &found)
{
    found.assign(names.size(), nullptr);
    if (m_indexed != m_names.size())
        index();
    if (m_slots.empty())
        return;
    std::vector<std::uint32_t> hashes(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        hashes[i] = hashOf(names[i]);
    // The table size is a power of two, so masking the hash gives a slot in range.
    const auto mask = m_slots.size() - 1;
    const auto firstSlot = [&](std::size_t i) -> const Slot & { return m_slots[hashes[i] & mask]; };
    // Each stage fetches what the next one needs: the slot 24 names ahead, its Name 16 ahead once
    // the slot is likely cached, and its bytes 8 ahead.
    constexpr std::size_t step = 8;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + 3 * step < names.size())
            __builtin_prefetch(&firstSlot(i + 3 * step));
        if (i + 2 * step < names.size()) {
            if (const auto name = firstSlot(i + 2 * step).name)
                __builtin_prefetch(&m_names[name - 1]);
        }
        if (i + step < names.size()) {
            if (const auto name = firstSlot(i + step).name)
                __builtin_prefetch(m_bytes.data() + m_names[name - 1].offset);
        }
        const auto &slot = slotOf(names[i], hashes[i]);
        found[i] = slot.name ? &m_names[slot.name - 1].entry : nullptr;
    }
}

std::uint32_t ListedNames::hashOf(std::string_view name)
{
    return std::uint32_t(std::hash<std::string_view>{}(name));
}

ListedNames::Slot &ListedNames::slotOf(std::string_view name, std::uint32_t hash)
{
    const auto mask = m_slots.size() - 1;
    // Linear probing wraps through the mask. Because the table is at most half full, a free slot
    // always ends the loop.
    for (auto at = hash & mask;; at = (at + 1) & mask) {
        auto &slot = m_slots[at];
        // The stored hash is compared first, so a different name is skipped without reading its
        // bytes.
        if (slot.name == 0 || (slot.hash == hash && this->name(slot.name - 1) == name))
            return slot;
    }
}

// Sized once for every name, at most half full: a look ends at a free slot within a few steps.
void ListedNames::index()
{
    // The size doubles from 16 until it is at least twice the number of names. For example, 100
    // names give 256 slots.
    std::size_t size = 16;
    while (size < 2 * m_names.size())
        size *= 2;
    m_slots.assign(size, {});
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const auto listed = name(i);
        const auto hash = hashOf(listed);
        auto &slot = slotOf(listed, hash);
        // A name listed twice finds the slot its first entry already filled, so the later entry is
        // left out.
        if (slot.name == 0)
            slot = {hash, std::uint32_t(i + 1)};
    }
    m_indexed = m_names.size();
}
