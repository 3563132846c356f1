#include "engine/RunPlan.h"

#include <string_view>
#include <unordered_map>

namespace {

// Positions and groups are linked by index lists so that large runs plan in linear time.
class Planner
{
public:
    Planner(const std::vector<std::string> &sourceKeys, const std::vector<std::string> &targetKeys,
            bool deleteSource)
        : m_sourceKeys(sourceKeys), m_targetKeys(targetKeys), m_deleteSource(deleteSource)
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
        std::unordered_map<std::string_view, int> groupByKey;
        groupByKey.reserve(count);
        m_plan.groupOf.resize(count);
        m_nextInGroup.assign(count, -1);
        std::vector<int> lastOfGroup;
        for (std::size_t i = 0; i < count; ++i) {
            const auto [it, added] = groupByKey.try_emplace(m_sourceKeys[i], m_plan.groupCount);
            const int g = it->second;
            m_plan.groupOf[i] = g;
            if (added) {
                ++m_plan.groupCount;
                m_firstOfGroup.push_back(int(i));
                lastOfGroup.push_back(int(i));
            } else {
                m_nextInGroup[lastOfGroup[g]] = int(i);
                lastOfGroup[g] = int(i);
            }
        }
        m_groupByKey = std::move(groupByKey);
    }

    bool isDuplicate(std::size_t i) const
    {
        return m_deleteSource && m_firstOfGroup[m_plan.groupOf[i]] != int(i);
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
            if (isDuplicate(i) || isSelf(i))
                continue;
            const auto it = m_groupByKey.find(m_targetKeys[i]);
            if (it == m_groupByKey.end())
                continue;
            const int h = it->second;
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

    void emitGroup(int g, int except)
    {
        m_done[g] = true;
        for (int i = m_firstOfGroup[g]; i >= 0; i = m_nextInGroup[i]) {
            if (i == except)
                continue;
            const auto position = std::size_t(i);
            if (isDuplicate(position))
                m_plan.steps.push_back({RunStepKind::SkipDuplicate, position});
            else if (isSelf(position))
                m_plan.steps.push_back({RunStepKind::LeaveInPlace, position});
            else
                m_plan.steps.push_back({RunStepKind::Transfer, position, m_targetGroup[i]});
        }
    }

    // The position of a waiting group whose target bears a file that has not run yet.
    int blockedPosition(int g) const
    {
        for (int i = m_firstOfGroup[g]; i >= 0; i = m_nextInGroup[i]) {
            const int h = m_targetGroup[i];
            if (h != NoGuard && !m_done[h] && !isDuplicate(std::size_t(i)))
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
        std::vector<int> ready;
        for (const int i : ringPositions)
            releaseWaiters(m_plan.groupOf[i], ready);
        for (const int r : ready)
            runFrom(r);
    }

    const std::vector<std::string> &m_sourceKeys;
    const std::vector<std::string> &m_targetKeys;
    const bool m_deleteSource;
    std::unordered_map<std::string_view, int> m_groupByKey;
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
