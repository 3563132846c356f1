// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/FolderHandle.h"
#include "engine/system/PosixCalls.h"

#include <string>
#include <string_view>
#include <vector>

// The journal of one run: a file of its own in the journal folder, locked (flock) for as long
// as its run or its recovery lives, so that a journal whose lock is free belongs to a run
// that died. It is written whole under a hidden name, flushed, and only then given its name,
// so a journal under its name is always complete. The lock goes with the object.
// A run's journal holds its record; an undo's holds the record of the run it takes back.
enum class JournalKind { Run, Undo };

class RunJournal
{
public:
    explicit RunJournal(const PosixCalls &calls, JournalKind kind = JournalKind::Run)
        : m_calls(calls), m_kind(kind)
    {}
    RunJournal(const RunJournal &) = delete;
    RunJournal &operator=(const RunJournal &) = delete;
    ~RunJournal();

    // Writes text durably as the journal of runId, making the folder where it is missing.
    [[nodiscard]] int create(const std::string &folder, const std::string &runId,
                             const std::string &text);
    // Takes over a journal left by a run that died. EWOULDBLOCK when a live process holds
    // it, ENOENT when it has gone meanwhile; see JournalRefusable for the files to set aside.
    [[nodiscard]] int adopt(const std::string &path, std::string &text);
    // Records durably, beside the journal, the copies a run wrote ahead of its renames (see
    // StagedCopies), before the first of them takes its name.
    [[nodiscard]] int recordStaged(const std::string &text);
    // The record of an adopted journal's staged copies: ENOENT where none was made.
    [[nodiscard]] int readStaged(std::string &text);
    // Removes the journal, and the record of its staged copies; its lock goes with it.
    [[nodiscard]] int remove();
    // Lets go of the journal, leaving it for the next start.
    void keep() { close(); }
    bool active() const { return bool(m_file); }

private:
    void close();
    std::string stagedName() const;

    PosixCalls m_calls;
    JournalKind m_kind;
    FileHandle m_folder;
    FileHandle m_file;
    std::string m_name;
};

// A journal larger than this is no journal of a run: it is not read.
inline constexpr long long MaxJournalSize = 1LL << 30;

// The pieces of reading a journal that other records of runs share.
// Opens name in folder (access: O_RDONLY or O_RDWR) only where it is a regular file, no link,
// and no larger than a journal may be; file is closed on failure.
[[nodiscard]] int OpenRecordFile(const PosixCalls &calls, int folder, const std::string &name,
                                 int access, FileHandle &file);
// Reads file to its end into text; EFBIG past the size a journal may have.
[[nodiscard]] int ReadRecordFile(const PosixCalls &calls, const FileHandle &file,
                                 std::string &text);

// Whether adopt's error says the file is no journal to read (a FIFO, a folder, a link, too
// large): such a file is set aside for a person to look at.
bool JournalRefusable(int error);
// Renames the journal at path aside (".refused" appended), never to be acted on.
int RefuseJournal(const PosixCalls &calls, const std::string &path);
// Removes a file of the journal folder that outlived its journal.
int RemoveJournalFile(const PosixCalls &calls, const std::string &path);

// The journals in folder, and the hidden ones of runs that died while writing theirs; only
// names that carry a run id of the form runs make.
struct JournalFiles
{
    std::vector<std::string> complete;
    std::vector<std::string> partial;
    std::vector<std::string> staged; // records of staged copies whose journal has gone
};
JournalFiles ListRunJournals(const PosixCalls &calls, const std::string &folder,
                             JournalKind kind = JournalKind::Run);
