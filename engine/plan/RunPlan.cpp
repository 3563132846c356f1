// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan/RunPlan.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

// How a plan is made, shown on a renumbering by one in move mode: sources 1 2 3 (positions 0,
// 1, 2) get targets 2 3 4. In the notation of the plan's tests, T<position>/<guard group> is a
// transfer whose target holds that group's file, L<position> a file that keeps its name and
// R<positions> a ring.
//  1. Sources are grouped by key, a group for each file: 1 -> group 0, 2 -> 1, 3 -> 2 (two
//     listings of one file would share a group).
//  2. Each target is linked to the group whose file bears its name: target 2 of position 0 to
//     group 1, target 3 of position 1 to group 2; target 4 to none. A group waits while one of
//     its targets belongs to a group that has not run: group 0 waits for 1, 1 for 2.
//  3. Groups that wait for nothing run, and each frees those that wait for it: T2, then T1/2,
//     then T0/1.
//  4. Whatever still waits, waits on a ring: sources a b with targets b a give R01.
// Every step is linear in the number of positions: keys are found through a hash index, and
// the groups' listings and waiters are lists threaded through one array each.

namespace {

constexpr int None = -1;

// Lists of positions threaded through one array: a hundred thousand short lists cost one
// integer a position and two a list.
class IndexLists
{
public:
    class Iterator
    {
    public:
        Iterator(const IndexLists &lists, int at) : m_lists(&lists), m_at(at) {}
        int operator*() const { return m_at; }
        Iterator &operator++()
        {
            m_at = m_lists->m_next[std::size_t(m_at)];
            return *this;
        }
        bool operator==(const Iterator &other) const { return m_at == other.m_at; }

    private:
        const IndexLists *m_lists;
        int m_at;
    };

    struct Range
    {
        Iterator first;
        Iterator last;
        Iterator begin() const { return first; }
        Iterator end() const { return last; }
    };

    void reset(std::size_t lists, std::size_t items)
    {
        m_first.assign(lists, None);
        m_last.assign(lists, None);
        m_next.assign(items, None);
    }
    int addList()
    {
        m_first.push_back(None);
        m_last.push_back(None);
        return int(m_first.size()) - 1;
    }
    void append(int list, int item)
    {
        auto &last = m_last[std::size_t(list)];
        (last == None ? m_first[std::size_t(list)] : m_next[std::size_t(last)]) = item;
        last = item;
    }
    void prepend(int list, int item)
    {
        auto &first = m_first[std::size_t(list)];
        if (first == None)
            m_last[std::size_t(list)] = item;
        m_next[std::size_t(item)] = first;
        first = item;
    }
    std::size_t size() const { return m_first.size(); }
    int first(int list) const { return m_first[std::size_t(list)]; }
    Range items(int list) const { return {Iterator(*this, first(list)), Iterator(*this, None)}; }
    // The items that follow item in its list.
    Range after(int item) const
    {
        return {Iterator(*this, m_next[std::size_t(item)]), Iterator(*this, None)};
    }

private:
    std::vector<int> m_first, m_last, m_next;
};

// The first position of each distinct key: open addressing over hashes, so that a lookup
// among a hundred thousand keys costs one slot and one comparison.
class KeyIndex
{
public:
    explicit KeyIndex(const NameKeys &keys) : m_keys(keys)
    {
        std::size_t size = 16;
        while (size < 2 * keys.size())
            size *= 2;
        m_slots.assign(size, {0, None});
        m_mask = std::uint32_t(size - 1);
    }

    // The first position whose key is key, after recording position when there was none.
    int findOrAdd(const NameKey &key, int position)
    {
        const auto hash = hashOf(key);
        for (auto at = hash & m_mask;; at = (at + 1) & m_mask) {
            auto &slot = m_slots[at];
            if (slot.position == None) {
                slot = {hash, position};
                return position;
            }
            if (slot.hash == hash && m_keys[std::size_t(slot.position)] == key)
                return slot.position;
        }
    }

    int find(const NameKey &key) const
    {
        const auto hash = hashOf(key);
        for (auto at = hash & m_mask;; at = (at + 1) & m_mask) {
            const auto &slot = m_slots[at];
            if (slot.position == None)
                return None;
            if (slot.hash == hash && m_keys[std::size_t(slot.position)] == key)
                return slot.position;
        }
    }

private:
    // Eight bytes a slot: the table of a hundred thousand keys stays small in the cache.
    struct Slot
    {
        std::uint32_t hash;
        int position;
    };

    static std::uint32_t hashOf(const NameKey &key)
    {
        return std::uint32_t(std::hash<std::string_view>{}(key.name) ^
                             (std::size_t(key.folder) * 0x9e3779b97f4a7c15ull));
    }

    const NameKeys &m_keys;
    std::vector<Slot> m_slots;
    std::uint32_t m_mask = 0;
};

class Planner
{
public:
    Planner(const NameKeys &sourceKeys, const NameKeys &targetKeys, bool deleteSource)
        : m_sourceKeys(sourceKeys), m_targetKeys(targetKeys), m_deleteSource(deleteSource),
          m_firstListing(sourceKeys)
    {}

    RunPlan plan()
    {
        groupSources();
        linkTargets();
        for (int g = 0; g < m_plan.groupCount; ++g) {
            if (!m_done[g] && m_pending[g] == 0)
                runFrom(g);
        }
        for (int g = 0; g < m_plan.groupCount; ++g) {
            if (!m_done[g])
                runRingFrom(g);
        }
        return std::move(m_plan);
    }

private:
    int groupOf(int position) const { return m_plan.groupOf[std::size_t(position)]; }

    void groupSources()
    {
        const auto count = m_sourceKeys.size();
        m_plan.groupOf.resize(count);
        m_listings.reset(0, count);
        m_plan.steps.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const int first = m_firstListing.findOrAdd(m_sourceKeys[i], int(i));
            const int g = first == int(i) ? m_listings.addList() : groupOf(first);
            m_plan.groupOf[i] = g;
            m_listings.append(g, int(i));
        }
        m_plan.groupCount = int(m_listings.size());
    }

    bool isSelf(int i) const
    {
        return m_sourceKeys[std::size_t(i)] == m_targetKeys[std::size_t(i)];
    }

    // For every position that will move or copy: which group's file bears its target.
    void linkTargets()
    {
        const auto count = m_sourceKeys.size();
        m_targetGroup.assign(count, NoGuard);
        m_waiters.reset(std::size_t(m_plan.groupCount), count);
        m_pending.assign(std::size_t(m_plan.groupCount), 0);
        m_done.assign(std::size_t(m_plan.groupCount), false);
        for (int i = 0; i < int(count); ++i) {
            if (isSelf(i))
                continue;
            const int bearer = m_firstListing.find(m_targetKeys[std::size_t(i)]);
            if (bearer == None)
                continue;
            const int h = groupOf(bearer);
            m_targetGroup[std::size_t(i)] = h;
            m_waiters.prepend(h, i);
            ++m_pending[std::size_t(groupOf(i))];
        }
    }

    // Runs a group whose targets are all free, then every group that this frees in turn.
    void runFrom(int first)
    {
        std::vector<int> ready{first};
        while (!ready.empty()) {
            const int g = ready.back();
            ready.pop_back();
            emitGroup(g, None);
            releaseWaiters(g, ready);
        }
    }

    void releaseWaiters(int g, std::vector<int> &ready)
    {
        for (const int w : m_waiters.items(g)) {
            const int waiting = groupOf(w);
            if (--m_pending[std::size_t(waiting)] == 0 && !m_done[std::size_t(waiting)])
                ready.push_back(waiting);
        }
    }

    // The listings of a group in list order. The one that a ring holds is left out: in copy
    // mode all others run before the ring, in move mode only those listed before it.
    void emitGroup(int g, int inRing)
    {
        m_done[std::size_t(g)] = true;
        for (const int i : m_listings.items(g)) {
            if (i == inRing && m_deleteSource)
                return;
            if (i != inRing)
                emitListing(i);
        }
    }

    void emitListing(int i)
    {
        const auto position = std::size_t(i);
        if (isSelf(i))
            m_plan.steps.push_back({RunStepKind::LeaveInPlace, position});
        else
            m_plan.steps.push_back({RunStepKind::Transfer, position, m_targetGroup[position]});
    }

    // The position of a waiting group whose target bears a file that has not run yet.
    int blockedPosition(int g) const
    {
        for (const int i : m_listings.items(g)) {
            const int h = m_targetGroup[std::size_t(i)];
            if (h != NoGuard && !m_done[std::size_t(h)])
                return i;
        }
        return None;
    }

    // Every group left waiting after the free ones have run waits, in the end, on a ring.
    void runRingFrom(int start)
    {
        std::vector<int> walk;
        std::unordered_map<int, std::size_t> seenAt;
        int g = start;
        while (!seenAt.count(g)) {
            seenAt.emplace(g, walk.size());
            walk.push_back(blockedPosition(g));
            g = m_targetGroup[std::size_t(walk.back())];
        }
        const std::vector<int> ringPositions(walk.begin() + std::ptrdiff_t(seenAt[g]), walk.end());
        std::vector<std::size_t> ring;
        for (const int i : ringPositions)
            m_done[std::size_t(groupOf(i))] = true;
        for (const int i : ringPositions) {
            emitGroup(groupOf(i), i);
            ring.push_back(std::size_t(i));
        }
        m_plan.steps.push_back({RunStepKind::Ring, m_plan.rings.size()});
        m_plan.rings.push_back(std::move(ring));
        for (const int i : ringPositions) {
            if (!m_deleteSource)
                break;
            for (const int later : m_listings.after(i))
                emitListing(later);
        }
        std::vector<int> ready;
        for (const int i : ringPositions)
            releaseWaiters(groupOf(i), ready);
        for (const int r : ready)
            runFrom(r);
    }

    const NameKeys &m_sourceKeys;
    const NameKeys &m_targetKeys;
    const bool m_deleteSource;
    KeyIndex m_firstListing;
    IndexLists m_listings; // each group's positions, in list order
    IndexLists m_waiters;  // for each group, the positions whose target its file bears
    std::vector<int> m_targetGroup;
    std::vector<int> m_pending; // per group: its targets still held by groups not yet run
    std::vector<char> m_done;
    RunPlan m_plan;
};

} // namespace

RunPlan PlanRun(const NameKeys &sourceKeys, const NameKeys &targetKeys, bool deleteSource)
{
    return Planner(sourceKeys, targetKeys, deleteSource).plan();
}

RunPlan PlanRun(const std::vector<std::string> &sourceKeys,
                const std::vector<std::string> &targetKeys, bool deleteSource)
{
    const auto keysOf = [](const std::vector<std::string> &spelled) {
        NameKeys keys;
        keys.reserve(spelled.size());
        for (const auto &key : spelled)
            keys.add(0, key);
        return keys;
    };
    return Planner(keysOf(sourceKeys), keysOf(targetKeys), deleteSource).plan();
}
