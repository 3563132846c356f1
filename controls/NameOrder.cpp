// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NameOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>

namespace {

constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
constexpr std::uint64_t TagMask = 0xFFFFFFFF00000000;
constexpr std::size_t MinTableSize = 1024;
// Fewer new names than the held ones divided by this find their places by binary search;
// more are merged in one walk.
constexpr std::size_t SearchRatio = 32;
constexpr int RadixBits = 11;
// Fewer keys than this are sorted by comparing them whole.
constexpr std::size_t SmallSort = 48;
// Table slots are fetched this many names ahead of their search.
constexpr std::size_t FetchAhead = 8;

// Its low half: it picks the slot and tells names in a slot apart.
std::uint32_t hashOf(std::string_view name)
{
    return std::uint32_t(std::hash<std::string_view>{}(name));
}

// A key in place, for sorting keys without going through their entries. Its bytes from the
// eight-byte window the sort has reached are kept here too: the sort reads them for every key
// at every byte, and the keys lie scattered in memory.
struct KeyItem
{
    const unsigned char *key;
    std::uint32_t length; // with the closing zero byte
    std::uint32_t id;
    std::uint64_t window;
};

constexpr std::size_t WindowBytes = 8;

void loadWindow(KeyItem &item, std::size_t depth)
{
    item.window = 0;
    for (std::size_t i = 0; i < WindowBytes; ++i) {
        const std::size_t at = depth + i;
        item.window = (item.window << 8) | (at < item.length ? item.key[at] : 0u);
    }
}

unsigned byteAt(const KeyItem &item, std::size_t depth)
{
    return unsigned(item.window >> (8 * (WindowBytes - 1 - depth % WindowBytes))) & 0xFF;
}

// Moves the items on to depth, loading their next window when depth starts one.
void advance(KeyItem *begin, KeyItem *end, std::size_t depth)
{
    if (depth % WindowBytes != 0)
        return;
    for (KeyItem *item = begin; item != end; ++item)
        loadWindow(*item, depth);
}

int compareFrom(const KeyItem &a, const KeyItem &b, std::size_t depth)
{
    const std::size_t common = std::min(a.length, b.length) - depth;
    if (const int byBytes = std::memcmp(a.key + depth, b.key + depth, common))
        return byBytes;
    return int(a.length) - int(b.length);
}

// Sorts keys that agree on their first `depth` bytes, byte by byte from there (most significant
// digit first), so a prefix many keys share is read once per key rather than once per
// comparison. Keys that end together are equal: nameBefore orders those.
template <typename NameBefore>
void sortKeys(KeyItem *begin, KeyItem *end, std::size_t depth, const NameBefore &nameBefore)
{
    const auto byName = [&](const KeyItem &a, const KeyItem &b) { return nameBefore(a.id, b.id); };
    for (;;) {
        const auto count = std::uint32_t(end - begin);
        if (count < 2)
            return;
        if (count <= SmallSort) {
            std::sort(begin, end, [&](const KeyItem &a, const KeyItem &b) {
                const int byKey = compareFrom(a, b, depth);
                return byKey != 0 ? byKey < 0 : nameBefore(a.id, b.id);
            });
            return;
        }
        std::array<std::uint32_t, 257> starts{};
        for (const KeyItem *item = begin; item != end; ++item)
            ++starts[byteAt(*item, depth) + 1];
        const unsigned first = byteAt(*begin, depth);
        if (starts[first + 1] == count) {
            if (first == 0) { // every key ended here: all are equal
                std::sort(begin, end, byName);
                return;
            }
            advance(begin, end, ++depth);
            continue;
        }
        for (std::size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        // Each item swapped straight to its byte's part: no second buffer.
        std::array<std::uint32_t, 256> next;
        std::copy(starts.begin(), starts.end() - 1, next.begin());
        for (unsigned b = 0; b < 256; ++b) {
            while (next[b] < starts[b + 1]) {
                KeyItem item = begin[next[b]];
                for (unsigned digit = byteAt(item, depth); digit != b; digit = byteAt(item, depth))
                    std::swap(item, begin[next[digit]++]);
                begin[next[b]++] = item;
            }
        }
        std::sort(begin, begin + starts[1], byName);
        for (std::size_t b = 1; b < 256; ++b) {
            KeyItem *from = begin + starts[b], *to = begin + starts[b + 1];
            if (to - from < 2)
                continue;
            advance(from, to, depth + 1);
            sortKeys(from, to, depth + 1, nameBefore);
        }
        return;
    }
}

// Sorts items, each a place in its high half and an index in its low half, by place; items of
// equal place keep their order. A few counting passes over the bits a place can have.
void sortByPlace(std::vector<std::uint64_t> &items, std::uint32_t highestPlace)
{
    const int bits = std::max(1, int(std::bit_width(highestPlace)));
    std::vector<std::uint64_t> spare(items.size());
    for (int shift = 0; shift < bits; shift += RadixBits) {
        std::vector<std::size_t> starts((std::size_t(1) << RadixBits) + 1, 0);
        const auto digitOf = [shift](std::uint64_t item) {
            return std::size_t((item >> (32 + shift)) & ((1u << RadixBits) - 1));
        };
        for (const std::uint64_t item : items)
            ++starts[digitOf(item) + 1];
        for (std::size_t d = 1; d < starts.size(); ++d)
            starts[d] += starts[d - 1];
        for (const std::uint64_t item : items)
            spare[starts[digitOf(item)]++] = item;
        items.swap(spare);
    }
}

// Puts the name that item i's low half points to at i, following each cycle of the
// permutation in place instead of filling a second list; items done point to themselves.
void moveIntoPlace(std::vector<std::string> &names, std::vector<std::uint64_t> &items)
{
    const auto from = [&items](std::size_t i) { return std::size_t(items[i] & 0xFFFFFFFF); };
    for (std::size_t start = 0; start < names.size(); ++start) {
        if (from(start) == start)
            continue;
        std::string held = std::move(names[start]);
        std::size_t at = start;
        while (from(at) != start) {
            const std::size_t next = from(at);
            names[at] = std::move(names[next]);
            items[at] = at;
            at = next;
        }
        names[at] = std::move(held);
        items[at] = at;
    }
}

} // namespace

NameOrder::NameOrder(const QLocale &locale, std::size_t capacity)
    : m_keys(locale), m_capacity(capacity)
{}

std::string_view NameOrder::nameOf(const Entry &entry) const
{
    return std::string_view(m_bytes).substr(entry.offset, entry.nameLength);
}

std::string_view NameOrder::keyOf(const Entry &entry) const
{
    return std::string_view(m_bytes).substr(entry.offset + entry.nameLength, entry.keyLength);
}

// Keys first; names with equal keys (IMG1, img1) by their bytes.
bool NameOrder::before(std::uint32_t a, std::uint32_t b) const
{
    const Entry &first = m_entries[a], &second = m_entries[b];
    const int byKey = keyOf(first).compare(keyOf(second));
    return byKey != 0 ? byKey < 0 : nameOf(first) < nameOf(second);
}

void NameOrder::sort(std::vector<std::string> &names)
{
    ++m_sorts;
    std::vector<std::uint32_t> hashes(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        hashes[i] = hashOf(names[i]);
    std::vector<std::uint32_t> ids(names.size());
    std::size_t missing = 0, missingBytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + FetchAhead < names.size() && !m_table.empty())
            __builtin_prefetch(&m_table[hashes[i + FetchAhead] & (m_table.size() - 1)]);
        ids[i] = find(names[i], hashes[i]);
        if (ids[i] == NoEntry) {
            ++missing;
            missingBytes += names[i].size();
        }
    }
    if (missing > 0)
        addMissing(names, hashes, ids, missing, missingBytes);
    std::vector<std::uint64_t> placed(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        Entry &entry = m_entries[ids[i]];
        entry.lastSeen = m_sorts;
        placed[i] = (std::uint64_t(entry.rank) << 32) | i;
    }
    sortByPlace(placed, std::uint32_t(m_order.size()));
    moveIntoPlace(names, placed);
    if (m_entries.size() > m_capacity)
        dropUnseen();
}

// Room for all of them is made at once; a name twice among them is added once.
void NameOrder::addMissing(const std::vector<std::string> &names,
                           const std::vector<std::uint32_t> &hashes,
                           std::vector<std::uint32_t> &ids, std::size_t missing,
                           std::size_t missingBytes)
{
    m_entries.reserve(m_entries.size() + missing);
    m_bytes.reserve(m_bytes.size() + 3 * missingBytes + 16 * missing);
    growTable(m_entries.size() + missing);
    std::vector<std::uint32_t> added;
    added.reserve(missing);
    std::vector<std::uint32_t> missingAt;
    missingAt.reserve(missing);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (ids[i] == NoEntry)
            missingAt.push_back(i);
    }
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t m = 0; m < missingAt.size(); ++m) {
        if (m + FetchAhead < missingAt.size())
            __builtin_prefetch(&m_table[hashes[missingAt[m + FetchAhead]] & mask]);
        const std::size_t i = missingAt[m];
        ids[i] = findOrAdd(names[i], hashes[i], added);
    }
    insertInOrder(std::move(added));
}

std::uint32_t NameOrder::find(std::string_view name, std::uint32_t hash) const
{
    if (m_table.empty())
        return NoEntry;
    const std::size_t mask = m_table.size() - 1;
    const std::uint64_t tag = std::uint64_t(hash) << 32;
    for (std::size_t slot = hash & mask; m_table[slot] != 0; slot = (slot + 1) & mask) {
        if ((m_table[slot] & TagMask) != tag)
            continue;
        const auto id = std::uint32_t(m_table[slot] - 1);
        if (nameOf(m_entries[id]) == name)
            return id;
    }
    return NoEntry;
}

// One search that ends at the name or at the free slot it then takes; the table has room.
std::uint32_t NameOrder::findOrAdd(std::string_view name, std::uint32_t hash,
                                   std::vector<std::uint32_t> &added)
{
    const std::size_t mask = m_table.size() - 1;
    const std::uint64_t tag = std::uint64_t(hash) << 32;
    std::size_t slot = hash & mask;
    for (; m_table[slot] != 0; slot = (slot + 1) & mask) {
        if ((m_table[slot] & TagMask) != tag)
            continue;
        const auto id = std::uint32_t(m_table[slot] - 1);
        if (nameOf(m_entries[id]) == name)
            return id;
    }
    const auto id = std::uint32_t(m_entries.size());
    Entry entry{m_bytes.size(), std::uint32_t(name.size()), 0, 0, 0, hash};
    m_bytes.append(name);
    m_keys.appendKey(name, m_bytes);
    entry.keyLength = std::uint32_t(m_bytes.size() - entry.offset - name.size());
    m_entries.push_back(entry);
    ++m_keysMade;
    m_table[slot] = tag | (std::uint64_t(id) + 1);
    added.push_back(id);
    return id;
}

void NameOrder::placeInTable(std::uint32_t id)
{
    const std::size_t mask = m_table.size() - 1;
    const std::uint32_t hash = m_entries[id].hash;
    std::size_t slot = hash & mask;
    while (m_table[slot] != 0)
        slot = (slot + 1) & mask;
    m_table[slot] = (std::uint64_t(hash) << 32) | (std::uint64_t(id) + 1);
}

// At most half full, so a search ends soon at a free slot; each slot holds the hash of its
// name beside the index, so a search reads only the entry of a likely match.
void NameOrder::growTable(std::size_t entries)
{
    const std::size_t size = std::max(MinTableSize, std::bit_ceil(entries * 2));
    if (size <= m_table.size())
        return;
    m_table.assign(size, 0);
    for (std::uint32_t id = 0; id < m_entries.size(); ++id)
        placeInTable(id);
}

void NameOrder::insertInOrder(std::vector<std::uint32_t> added)
{
    std::vector<KeyItem> keys;
    keys.reserve(added.size());
    for (const std::uint32_t id : added) {
        const Entry &entry = m_entries[id];
        keys.push_back({reinterpret_cast<const unsigned char *>(m_bytes.data()) + entry.offset +
                            entry.nameLength,
                        entry.keyLength, id, 0});
        loadWindow(keys.back(), 0);
    }
    sortKeys(keys.data(), keys.data() + keys.size(), 0, [this](std::uint32_t a, std::uint32_t b) {
        return nameOf(m_entries[a]) < nameOf(m_entries[b]);
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        added[i] = keys[i].id;
    if (m_order.empty()) {
        m_order = std::move(added);
        renumber();
        return;
    }
    const auto less = [this](std::uint32_t a, std::uint32_t b) { return before(a, b); };
    std::vector<std::uint32_t> merged;
    merged.reserve(m_order.size() + added.size());
    if (added.size() * SearchRatio < m_order.size()) {
        auto from = m_order.begin();
        for (const std::uint32_t id : added) {
            const auto at = std::upper_bound(from, m_order.end(), id, less);
            merged.insert(merged.end(), from, at);
            merged.push_back(id);
            from = at;
        }
        merged.insert(merged.end(), from, m_order.end());
    } else {
        std::merge(m_order.begin(), m_order.end(), added.begin(), added.end(),
                   std::back_inserter(merged), less);
    }
    m_order.swap(merged);
    renumber();
}

void NameOrder::renumber()
{
    for (std::size_t place = 0; place < m_order.size(); ++place)
        m_entries[m_order[place]].rank = std::uint32_t(place);
}

// Keeps the names seen most recently, at most half the capacity, and every name of the sort
// that just ended; packs what stays.
void NameOrder::dropUnseen()
{
    const std::size_t keep = m_capacity / 2;
    std::uint32_t newestDropped = m_sorts;
    if (keep > 0) {
        std::vector<std::uint32_t> seen;
        seen.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            seen.push_back(entry.lastSeen);
        const auto nth = seen.end() - std::ptrdiff_t(keep) - 1;
        std::nth_element(seen.begin(), nth, seen.end());
        newestDropped = *nth;
    }
    const auto stays = [&](const Entry &entry) {
        return entry.lastSeen > newestDropped || entry.lastSeen == m_sorts;
    };
    if (std::all_of(m_entries.begin(), m_entries.end(), stays))
        return;
    std::vector<std::uint32_t> newId(m_entries.size(), NoEntry);
    std::vector<Entry> entries;
    std::string bytes;
    for (std::uint32_t id = 0; id < m_entries.size(); ++id) {
        Entry entry = m_entries[id];
        if (!stays(entry))
            continue;
        newId[id] = std::uint32_t(entries.size());
        bytes.append(m_bytes, entry.offset, entry.nameLength + entry.keyLength);
        entry.offset = bytes.size() - entry.nameLength - entry.keyLength;
        entries.push_back(entry);
    }
    std::vector<std::uint32_t> order;
    order.reserve(entries.size());
    for (const std::uint32_t id : m_order) {
        if (newId[id] != NoEntry)
            order.push_back(newId[id]);
    }
    m_bytes = std::move(bytes);
    m_entries = std::move(entries);
    m_order = std::move(order);
    m_table.clear();
    growTable(m_entries.size());
    renumber();
}
