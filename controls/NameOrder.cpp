// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NameOrder.h"

#include <algorithm>
#include <array>
#include <atomic>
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
// A read of at least this share of the names held finds its order by counting places.
constexpr std::size_t DenseRatio = 4;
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

// The indices of places in ascending order of place, equal places in index order: a count of
// each place when places are few beside the indices, else a sort of place and index pairs.
std::vector<std::uint32_t> byPlace(const std::vector<std::uint32_t> &places, std::size_t placeCount)
{
    std::vector<std::uint32_t> from(places.size());
    if (places.size() * DenseRatio >= placeCount) {
        std::vector<std::uint32_t> starts(placeCount + 1, 0);
        for (const std::uint32_t place : places)
            ++starts[place + 1];
        for (std::size_t p = 1; p < starts.size(); ++p)
            starts[p] += starts[p - 1];
        for (std::size_t i = 0; i < places.size(); ++i)
            from[starts[places[i]]++] = std::uint32_t(i);
        return from;
    }
    std::vector<std::uint64_t> pairs(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        pairs[i] = (std::uint64_t(places[i]) << 32) | i;
    std::sort(pairs.begin(), pairs.end());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        from[i] = std::uint32_t(pairs[i]);
    return from;
}

// Puts names[from[i]] at i, following each cycle of the permutation in place instead of
// filling a second list; places done point to themselves.
void moveIntoPlace(std::vector<std::string> &names, std::vector<std::uint32_t> &from)
{
    for (std::uint32_t start = 0; start < names.size(); ++start) {
        if (from[start] == start)
            continue;
        std::string held = std::move(names[start]);
        std::uint32_t at = start;
        while (from[at] != start) {
            const std::uint32_t next = from[at];
            names[at] = std::move(names[next]);
            from[at] = at;
            at = next;
        }
        names[at] = std::move(held);
        from[at] = at;
    }
}

// Hashes of the names some way ahead of a walk, so their slots can be fetched early.
class HashesAhead
{
public:
    template <typename NameAt> HashesAhead(std::size_t count, const NameAt &nameAt)
    {
        for (std::size_t i = 0; i < std::min(count, FetchAhead); ++i)
            m_ring[i % m_ring.size()] = hashOf(nameAt(i));
    }
    // The hash of name i; the hash of name i + FetchAhead is made now and its slot fetched.
    template <typename NameAt>
    std::uint32_t next(std::size_t i, std::size_t count, const NameAt &nameAt,
                       const std::vector<std::uint64_t> &table)
    {
        if (i + FetchAhead < count) {
            const std::uint32_t ahead = hashOf(nameAt(i + FetchAhead));
            m_ring[(i + FetchAhead) % m_ring.size()] = ahead;
            if (!table.empty())
                __builtin_prefetch(&table[ahead & (table.size() - 1)]);
        }
        return m_ring[i % m_ring.size()];
    }

private:
    std::array<std::uint32_t, 2 * FetchAhead> m_ring{};
};

} // namespace

NameOrder::NameOrder(const QLocale &locale, std::size_t capacity)
    : m_keys(locale), m_capacity(capacity)
{
    static std::atomic<std::uint64_t> made{0};
    m_serial = ++made;
}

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
    std::vector<std::uint32_t> from =
        order(std::vector<std::string_view>(names.begin(), names.end()));
    moveIntoPlace(names, from);
}

std::vector<std::uint32_t> NameOrder::order(const std::vector<std::string_view> &names)
{
    ++m_sorts;
    const std::size_t count = names.size();
    const auto nameAt = [&names](std::size_t i) { return names[i]; };
    HashesAhead hashes(count, nameAt);
    std::vector<std::uint32_t> ids(count);
    std::size_t missing = 0, missingBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ids[i] = find(names[i], hashes.next(i, count, nameAt, m_table));
        if (ids[i] == NoEntry) {
            ++missing;
            missingBytes += names[i].size();
        }
    }
    if (missing > 0)
        addMissing(names, ids, missing, missingBytes);
    std::vector<std::uint32_t> &places = ids;
    for (std::uint32_t &id : ids) {
        Entry &entry = m_entries[id];
        entry.lastSeen = m_sorts;
        id = entry.rank;
    }
    std::vector<std::uint32_t> from = byPlace(places, m_order.size());
    if (m_entries.size() > m_capacity)
        dropUnseen();
    return from;
}

std::vector<std::uint32_t>
NameOrder::orderWithoutKeeping(const std::vector<std::string_view> &names)
{
    std::string keys;
    std::size_t bytes = 0;
    for (const std::string_view name : names)
        bytes += name.size();
    keys.reserve(3 * bytes + 16 * names.size());
    std::vector<std::uint32_t> ends;
    ends.reserve(names.size());
    for (const std::string_view name : names) {
        m_keys.appendKey(name, keys);
        ends.push_back(std::uint32_t(keys.size()));
    }
    m_keysMade += names.size();
    std::vector<KeyItem> items;
    items.reserve(names.size());
    const auto *start = reinterpret_cast<const unsigned char *>(keys.data());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        const std::uint32_t from = i == 0 ? 0 : ends[i - 1];
        items.push_back({start + from, ends[i] - from, i, 0});
        loadWindow(items.back(), 0);
    }
    ends = {};
    sortKeys(items.data(), items.data() + items.size(), 0,
             [&names](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    std::vector<std::uint32_t> from;
    from.reserve(items.size());
    for (const KeyItem &item : items)
        from.push_back(item.id);
    return from;
}

bool NameOrder::before(std::string_view a, std::string_view b) const
{
    SortKeyMaker::Text first(a), second(b);
    const int byKey = m_keys.compare(first, second);
    return byKey != 0 ? byKey < 0 : a < b;
}

NameOrder::Ends NameOrder::ends(const std::vector<std::string_view> &names, std::size_t count) const
{
    return ends(
        names.size(), [&names](std::size_t i) { return names[i]; },
        [](std::size_t) { return false; }, count);
}

// Room for all of them is made at once; a name twice among them is added once.
void NameOrder::addMissing(const std::vector<std::string_view> &names,
                           std::vector<std::uint32_t> &ids, std::size_t missing,
                           std::size_t missingBytes)
{
    m_entries.reserve(m_entries.size() + missing);
    m_bytes.reserve(m_bytes.size() + 3 * missingBytes + 16 * missing);
    growTable(m_entries.size() + missing);
    std::vector<std::uint32_t> missingAt;
    missingAt.reserve(missing);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (ids[i] == NoEntry)
            missingAt.push_back(std::uint32_t(i));
    }
    const auto nameAt = [&](std::size_t m) -> std::string_view { return names[missingAt[m]]; };
    HashesAhead hashes(missingAt.size(), nameAt);
    std::vector<std::uint32_t> added;
    added.reserve(missing);
    for (std::size_t m = 0; m < missingAt.size(); ++m) {
        const std::uint32_t hash = hashes.next(m, missingAt.size(), nameAt, m_table);
        ids[missingAt[m]] = findOrAdd(names[missingAt[m]], hash, added);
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
    Entry entry{m_bytes.size(), std::uint32_t(name.size()), 0, 0, 0};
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
    const std::uint32_t hash = hashOf(nameOf(m_entries[id]));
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
