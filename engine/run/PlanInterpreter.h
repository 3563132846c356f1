// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/run/BatchRun.h"
#include "engine/run/FileSystem.h"

#include <cstddef>
#include <vector>

struct RunRecord;

// What is at a position's names before a step acts on them. A live run knows it from what it
// did itself; a recovery learns it from the identities it finds on disk.
class FileWhereabouts
{
public:
    enum class Aside { Empty, FirstFile, Stranger };

    virtual ~FileWhereabouts() = default;

    // The position's file sits at its target already: an earlier try took it there.
    virtual bool atTarget(std::size_t position, int guard) = 0;
    // The position's own file still bears its source name.
    virtual bool atSource(std::size_t position) = 0;
    // A file of a ring that was missing when the ring was due, so the ring opens into a chain.
    virtual bool vanished(std::size_t position) = 0;
    // The target is another spelling of the source's own name (the planner found their keys
    // equal), so renaming one to the other replaces no other file.
    virtual bool targetNamesSource(std::size_t position) = 0;
    // Every file of a ring that nothing has turned yet still bears its source name.
    virtual bool ringAtSources(const std::vector<std::size_t> &ring) = 0;
    // What the ring's hidden name holds.
    virtual Aside aside(std::size_t ring) = 0;
    // The names and the Trash entry of a transfer, once whatever an earlier try left at them
    // (a partial temporary, an unrelated file half way to the Trash) is settled.
    virtual Staging prepare(std::size_t position) = 0;
    // Ends what an earlier try left of a position found at its target.
    virtual void completeEarlier(std::size_t) {}
};

// Carries out a recorded plan step by step, for a live run and a recovery alike. A group's
// outcome decides whether a later target may enter the name that its file bears: only once
// that file's content sits at its own target. A ring turns whole or not at all.
class PlanInterpreter
{
public:
    PlanInterpreter(FileSystem &fs, const RunRecord &record, FileWhereabouts &where,
                    const ProgressCallback &onProgress = {});

    std::vector<FileResult> run();

private:
    enum class Hold { Secured, Vacant, Blocked };

    struct GroupState
    {
        int succeeded = 0;
        int kept = 0;      // failed or left in place: the file still bears its name
        int skipped = 0;   // found missing: its name is entered only where nothing bears it
        bool gone = false; // move mode: the file has left its name, or was not there
    };

    Hold holdOf(int group) const;
    void finish(std::size_t i, FileOutcome outcome, int error = 0);
    void arrived(std::size_t i);
    void finishFailed(std::size_t i, int error);
    bool gone(std::size_t i) const;
    void transfer(std::size_t i, int guard);
    void leaveInPlace(std::size_t i);
    void turnRing(std::size_t ringNumber);
    void runOpenedRing(const std::vector<std::size_t> &ring, std::size_t gone);
    int walkRing(const std::vector<std::size_t> &ring, const std::string &aside, bool resumed,
                 std::vector<char> &reached, std::vector<std::size_t> &moved);
    void rollBack(const std::vector<std::size_t> &ring, std::vector<std::size_t> &moved,
                  std::vector<char> &reached, const std::string &aside, int error);
    void settleRing(const std::vector<std::size_t> &ring, const std::vector<char> &reached,
                    int error);
    bool bringBack(std::size_t i, const std::string &aside);
    void rescueAside(std::size_t i, const std::string &aside);

    FileSystem &m_fs;
    const RunRecord &m_record;
    FileWhereabouts &m_where;
    const bool m_move;
    ProgressCallback m_onProgress;
    std::vector<FileResult> m_results;
    std::vector<GroupState> m_groups;
};

// Where a recovery or an undo stands after the plan ran: true when nothing is left for a
// later try (an operation that failed on a file still under a visible name leaves it there).
bool OutcomesFinal(const std::vector<FileResult> &results);
