// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/plan/BatchSettings.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class FileSystem;
class PosixFileSystem;
class RunSession;

enum class FileOutcome { Moved, Copied, Skipped, Failed, LeftInPlace };

struct FileResult
{
    FileOutcome outcome = FileOutcome::Skipped;
    int error = 0; // errno of a failure
};

// Called once a position is done, with its index, so a window can keep repainting during a
// long run and show where the run is.
using ProgressCallback = std::function<void(std::size_t position)>;

// A run that cannot record itself durably does not start: no file is touched.
class RunNotRecorded : public std::runtime_error
{
public:
    explicit RunNotRecorded(int errorCode);

    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// Moves or copies SourcePaths[k] to DestFolder + MakeNewFileName(Rule, Start + k, ...).
// Throws RunNotRecorded when the run's journal cannot be written. The run keeps the list: a
// caller that needs it no more hands it over rather than have it copied. undoError, where
// given, is set to why the ended run cannot be undone (0 when it is kept or did nothing): that
// never holds the run back.
std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 std::vector<std::string> SourcePaths,
                                 const ProgressCallback &onProgress = {}, int *undoError = nullptr);
// On fs, in a session of its own.
std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 std::vector<std::string> SourcePaths, PosixFileSystem &fs,
                                 const ProgressCallback &onProgress = {}, int *undoError = nullptr);
// On any file system, in the given session (a plain RunSession keeps no journal, no locks).
std::vector<FileResult> RunBatch(const TBatchSettings &Settings,
                                 std::vector<std::string> SourcePaths, FileSystem &fs,
                                 RunSession &session, const ProgressCallback &onProgress = {});
