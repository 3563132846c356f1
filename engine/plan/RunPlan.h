// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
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

// Orders a run so that no target is entered while it still holds a source that has not
// gone to its own target. Keys are equal exactly when two paths name the same file
// (FileSystem::nameKey); the targets' keys are pairwise distinct. A chain runs from its
// free end; a ring is left to the executor as one step, which sets one file aside.
// Every listing of a file runs before its name is entered, save in move mode those listed
// after one that a ring holds: they run after the ring, which has moved the file or left it.
// In move mode the first listing that finds the file moves it; in copy mode each copies it.
RunPlan PlanRun(const std::vector<std::string> &sourceKeys,
                const std::vector<std::string> &targetKeys, bool deleteSource);
