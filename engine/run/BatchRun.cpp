// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/BatchRun.h"

#include "core/ErrorText.h"
#include "core/Path.h"
#include "engine/journal/RunRecord.h"
#include "engine/plan/RunPlan.h"
#include "engine/plan/TempName.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/FileSystem.h"
#include "engine/run/PlanInterpreter.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/run/RunSession.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// A live run knows where its files are from what it did: before a step, each file is where
// the run found it.
class LiveWhereabouts : public FileWhereabouts
{
public:
    LiveWhereabouts(FileSystem &fs, const RunRecord &record, RunSession &session)
        : m_fs(fs), m_record(record), m_session(session)
    {
        for (std::size_t u = 0; u < record.unrelated.size(); ++u)
            m_unrelatedOf.emplace(record.unrelated[u].position, u);
    }

    bool atTarget(std::size_t, int) override { return false; }
    // A source found before the run is looked for again only when its operation fails.
    bool atSource(std::size_t i) override
    {
        return m_record.sourceIds[i].exists() || m_fs.exists(m_record.sources[i]);
    }
    bool vanished(std::size_t i) override { return !m_fs.exists(m_record.sources[i]); }
    bool targetNamesSource(std::size_t) override { return true; }
    // The ring's files were each just found.
    bool ringAtSources(const std::vector<std::size_t> &) override { return true; }
    Aside aside(std::size_t) override { return Aside::Empty; }

    // The names and the Trash entry that the record decided for position i.
    Staging prepare(std::size_t i) override
    {
        Staging s{RunTempName(m_record, i)};
        s.staged = m_session.staged(i);
        if (const auto it = m_unrelatedOf.find(i); it != m_unrelatedOf.end()) {
            const auto &unrelated = m_record.unrelated[it->second];
            if (unrelated.error)
                s.trashError = unrelated.error;
            else
                s.trash = &unrelated.entry;
        }
        return s;
    }

private:
    FileSystem &m_fs;
    const RunRecord &m_record;
    RunSession &m_session;
    std::unordered_map<std::size_t, std::size_t> m_unrelatedOf;
};

// Sources of moves across volumes that could not be removed at the end: their copies
// went again, so they stay where they were.
void failLate(std::vector<FileResult> &results, const RunRecord &record,
              const std::vector<LateFailure> &failures)
{
    if (failures.empty())
        return;
    std::unordered_map<std::string_view, int> errors;
    for (const auto &f : failures)
        errors.emplace(f.source, f.error);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto it = errors.find(record.sources[i]);
        if (it != errors.end() && results[i].outcome == FileOutcome::Moved)
            results[i] = {FileOutcome::Failed, it->second};
    }
}

} // namespace

RunNotRecorded::RunNotRecorded(int errorCode)
    : std::runtime_error("Не удалось записать журнал переименования: " + errorReason(errorCode)),
      m_errorCode(errorCode)
{}

std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 std::vector<std::string> SourcePaths,
                                 const ProgressCallback &onProgress, int *undoError)
{
    PosixFileSystem fs;
    return RunBatch(Settings, std::move(SourcePaths), fs, onProgress, undoError);
}

std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 std::vector<std::string> SourcePaths, PosixFileSystem &fs,
                                 const ProgressCallback &onProgress, int *undoError)
{
    PosixRunSession session(fs);
    auto results = RunBatch(Settings, std::move(SourcePaths), fs, session, onProgress);
    if (undoError)
        *undoError = session.undoError();
    return results;
}

std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 std::vector<std::string> SourcePaths, FileSystem &fs,
                                 RunSession &session, const ProgressCallback &onProgress)
{
    if (SourcePaths.empty())
        return {};
    // Another run on these folders ends before this one plans: what it did is then seen.
    auto folders = RunFolders(Settings, SourcePaths);
    if (const int error = session.lockFolders(folders))
        throw RunNotRecorded(error);
    // Read while the run is planned: what the listings say is needed only afterwards.
    fs.listAhead(std::move(folders));
    auto record = RecordBatch(Settings, std::move(SourcePaths), fs);
    if (const int error = session.begin(record))
        throw RunNotRecorded(error);
    // Every copy's data is written before the first rename and flushed in one go.
    session.stage(record);
    LiveWhereabouts where(fs, record, session);
    auto results = PlanInterpreter(fs, record, where, onProgress).run();
    failLate(results, record, session.finish(record, results));
    return results;
}
