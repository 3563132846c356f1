// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunPlan.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

// The group of each source key: open addressing over hashes, so that a lookup among a
// hundred thousand keys costs one slot and one comparison.
class KeyIndex
{
public:
    explicit KeyIndex(std::size_t count)
    {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        m_slots.assign(size, {0, -1});
        m_mask = size - 1;
    }

    // The group stored for key, after storing group when there was none.
    int findOrAdd(std::string_view key, int group, const std::vector<std::string> &keys,
                  const std::vector<int> &keyOfGroup)
    {
        const auto hash = std::hash<std::string_view>{}(key);
        for (auto at = hash & m_mask;; at = (at + 1) & m_mask) {
            auto &slot = m_slots[at];
            if (slot.group < 0) {
                slot = {hash, group};
                return group;
            }
            if (slot.hash == hash && keys[keyOfGroup[slot.group]] == key)
                return slot.group;
        }
    }

    int find(std::string_view key, const std::vector<std::string> &keys,
             const std::vector<int> &keyOfGroup) const
    {
        const auto hash = std::hash<std::string_view>{}(key);
        for (auto at = hash & m_mask;; at = (at + 1) & m_mask) {
            const auto &slot = m_slots[at];
            if (slot.group < 0)
                return -1;
            if (slot.hash == hash && keys[keyOfGroup[slot.group]] == key)
                return slot.group;
        }
    }

private:
    struct Slot
    {
        std::size_t hash;
        int group;
    };
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

// Positions and groups are linked by index lists so that large runs plan in linear time.
class Planner
{
public:
    Planner(const std::vector<std::string> &sourceKeys, const std::vector<std::string> &targetKeys,
            bool deleteSource)
        : m_sourceKeys(sourceKeys), m_targetKeys(targetKeys), m_deleteSource(deleteSource),
          m_groupByKey(sourceKeys.size())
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
    void groupSources()
    {
        const auto count = m_sourceKeys.size();
        m_plan.groupOf.resize(count);
        m_nextInGroup.assign(count, -1);
        m_plan.steps.reserve(count);
        std::vector<int> lastOfGroup;
        for (std::size_t i = 0; i < count; ++i) {
            const int g = m_groupByKey.findOrAdd(m_sourceKeys[i], m_plan.groupCount, m_sourceKeys,
                                                 m_firstOfGroup);
            m_plan.groupOf[i] = g;
            if (g == m_plan.groupCount) {
                ++m_plan.groupCount;
                m_firstOfGroup.push_back(int(i));
                lastOfGroup.push_back(int(i));
            } else {
                m_nextInGroup[lastOfGroup[g]] = int(i);
                lastOfGroup[g] = int(i);
            }
        }
    }

    bool isSelf(std::size_t i) const { return m_sourceKeys[i] == m_targetKeys[i]; }

    // For every position that will move or copy: which group's file bears its target.
    void linkTargets()
    {
        const auto count = m_sourceKeys.size();
        m_targetGroup.assign(count, NoGuard);
        m_nextWaiter.assign(count, -1);
        m_firstWaiter.assign(m_plan.groupCount, -1);
        m_pending.assign(m_plan.groupCount, 0);
        m_done.assign(m_plan.groupCount, false);
        for (std::size_t i = 0; i < count; ++i) {
            if (isSelf(i))
                continue;
            const int h = m_groupByKey.find(m_targetKeys[i], m_sourceKeys, m_firstOfGroup);
            if (h < 0)
                continue;
            m_targetGroup[i] = h;
            m_nextWaiter[i] = m_firstWaiter[h];
            m_firstWaiter[h] = int(i);
            ++m_pending[m_plan.groupOf[i]];
        }
    }

    // Runs a group whose targets are all free, then every group that this frees in turn.
    void runFrom(int first)
    {
        std::vector<int> ready{first};
        while (!ready.empty()) {
            const int g = ready.back();
            ready.pop_back();
            emitGroup(g, -1);
            releaseWaiters(g, ready);
        }
    }

    void releaseWaiters(int g, std::vector<int> &ready)
    {
        for (int w = m_firstWaiter[g]; w >= 0; w = m_nextWaiter[w]) {
            const int waiting = m_plan.groupOf[w];
            if (--m_pending[waiting] == 0 && !m_done[waiting])
                ready.push_back(waiting);
        }
    }

    // The listings of a group in list order. The one that a ring holds is left out: in copy
    // mode all others run before the ring, in move mode only those listed before it.
    void emitGroup(int g, int inRing)
    {
        m_done[g] = true;
        for (int i = m_firstOfGroup[g]; i >= 0; i = m_nextInGroup[i]) {
            if (i == inRing && m_deleteSource)
                return;
            if (i != inRing)
                emitListing(i);
        }
    }

    void emitListing(int i)
    {
        const auto position = std::size_t(i);
        if (isSelf(position))
            m_plan.steps.push_back({RunStepKind::LeaveInPlace, position});
        else
            m_plan.steps.push_back({RunStepKind::Transfer, position, m_targetGroup[i]});
    }

    // The position of a waiting group whose target bears a file that has not run yet.
    int blockedPosition(int g) const
    {
        for (int i = m_firstOfGroup[g]; i >= 0; i = m_nextInGroup[i]) {
            const int h = m_targetGroup[i];
            if (h != NoGuard && !m_done[h])
                return i;
        }
        return -1;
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
            g = m_targetGroup[walk.back()];
        }
        const std::vector<int> ringPositions(walk.begin() + seenAt[g], walk.end());
        std::vector<std::size_t> ring;
        for (const int i : ringPositions)
            m_done[m_plan.groupOf[i]] = true;
        for (const int i : ringPositions) {
            emitGroup(m_plan.groupOf[i], i);
            ring.push_back(std::size_t(i));
        }
        m_plan.steps.push_back({RunStepKind::Ring, m_plan.rings.size()});
        m_plan.rings.push_back(std::move(ring));
        for (const int i : ringPositions) {
            if (!m_deleteSource)
                break;
            for (int later = m_nextInGroup[i]; later >= 0; later = m_nextInGroup[later])
                emitListing(later);
        }
        std::vector<int> ready;
        for (const int i : ringPositions)
            releaseWaiters(m_plan.groupOf[i], ready);
        for (const int r : ready)
            runFrom(r);
    }

    const std::vector<std::string> &m_sourceKeys;
    const std::vector<std::string> &m_targetKeys;
    const bool m_deleteSource;
    KeyIndex m_groupByKey;
    std::vector<int> m_firstOfGroup, m_nextInGroup;
    std::vector<int> m_targetGroup;
    std::vector<int> m_firstWaiter, m_nextWaiter;
    std::vector<int> m_pending;
    std::vector<char> m_done;
    RunPlan m_plan;
};

} // namespace

RunPlan PlanRun(const std::vector<std::string> &sourceKeys,
                const std::vector<std::string> &targetKeys, bool deleteSource)
{
    return Planner(sourceKeys, targetKeys, deleteSource).plan();
}
