// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class RunStepKind {
    Transfer,     // move or copy one position's source to its target
    LeaveInPlace, // the target names the source itself
    Ring,         // positions whose targets name one another's sources in a ring
};

inline constexpr int NoGuard = -1;

struct RunStep
{
    RunStepKind kind;
    std::size_t index; // the position, or for a ring its number in RunPlan::rings
    // Transfer: the group whose file bears the target name; it has run by then, and its
    // outcome decides whether the target may be entered.
    int guard = NoGuard;
};

struct RunPlan
{
    std::vector<RunStep> steps;
    // Each ring in order: the target of rings[r][k] names the source of rings[r][k + 1],
    // and the last one's target the first one's source.
    std::vector<std::vector<std::size_t>> rings;
    // Positions that list the same file share a group, numbered by first listing.
    std::vector<int> groupOf;
    int groupCount = 0;
};

// A name as its folder compares it (FileSystem::nameKey): the folder's number and the name's
// bytes in the form that folder compares, so that no key repeats its folder's path.
struct NameKey
{
    std::uint32_t folder = 0;
    std::string_view name;

    bool operator==(const NameKey &) const = default;
};

// The keys of a list of paths. A name is kept as a view into the path it was taken from where
// the folder compares it as it is spelled, else copied into one buffer of the list's own.
class NameKeys
{
public:
    void reserve(std::size_t count) { m_keys.reserve(count); }
    // name must outlive the list.
    void add(std::uint32_t folder, std::string_view name)
    {
        m_keys.push_back({name.data(), 0, std::uint32_t(name.size()), folder});
    }
    void addCopy(std::uint32_t folder, std::string_view name)
    {
        m_keys.push_back({nullptr, m_copies.size(), std::uint32_t(name.size()), folder});
        m_copies += name;
    }
    std::size_t size() const { return m_keys.size(); }
    NameKey operator[](std::size_t i) const
    {
        const auto &k = m_keys[i];
        return {k.folder, {k.view ? k.view : m_copies.data() + k.offset, k.size}};
    }

private:
    // A view, or where that is null, a copy at offset in m_copies.
    struct Key
    {
        const char *view;
        std::size_t offset;
        std::uint32_t size;
        std::uint32_t folder;
    };
    std::vector<Key> m_keys;
    std::string m_copies;
};

// Orders a run so that no target is entered while it still holds a source that has not
// gone to its own target. Keys are equal exactly when two paths name the same file
// (FileSystem::nameKey); the targets' keys are pairwise distinct. A chain runs from its
// free end; a ring is left to the executor as one step, which sets one file aside.
// Every listing of a file runs before its name is entered, save in move mode those listed
// after one that a ring holds: they run after the ring, which has moved the file or left it.
// In move mode the first listing that finds the file moves it; in copy mode each copies it.
RunPlan PlanRun(const NameKeys &sourceKeys, const NameKeys &targetKeys, bool deleteSource);
// The same for keys spelled out whole.
RunPlan PlanRun(const std::vector<std::string> &sourceKeys,
                const std::vector<std::string> &targetKeys, bool deleteSource);
