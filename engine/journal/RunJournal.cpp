// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/RunJournal.h"

#include "core/Path.h"
#include "engine/journal/RunRecordCheck.h"
#include "engine/system/DurableFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>

namespace {

// Every name these make carries a run id between a prefix and a suffix, so for id X a run's
// journal is "run-X.journal", its hidden partial ".run-X.part", its staged record "run-X.staged"
// and that record's hidden partial ".run-X.staged.part".
constexpr std::string_view journalSuffix = ".journal";
constexpr std::string_view partialSuffix = ".part";
constexpr std::string_view stagedSuffix = ".staged";
constexpr std::string_view stagedPartialSuffix = ".staged.part";

std::string_view journalPrefix(JournalKind kind)
{
    return kind == JournalKind::Run ? "run-" : "undo-";
}

std::string_view partialPrefix(JournalKind kind)
{
    return kind == JournalKind::Run ? ".run-" : ".undo-";
}

// The run id between a journal's prefix and suffix, empty for any other name.
std::string_view runIdOf(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    // The size test keeps the substr length from wrapping below zero where the prefix and suffix
    // would overlap inside a short name.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() < prefix.size() + suffix.size())
        return {};
    const auto id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return IsRunId(id) ? id : std::string_view{};
}

} // namespace

// Only a regular file is read: a FIFO would block the start, a link could lead anywhere.
int OpenRecordFile(const PosixCalls &calls, int folder, const std::string &name, int access,
                   FileHandle &file)
{
    // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps the open of a FIFO from waiting
    // for a writer; the S_ISREG test below then refuses the FIFO with EINVAL.
    file =
        FileHandle(calls, calls.open(folder, name.c_str(),
                                     access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (!file)
        return errno;
    struct stat st;
    // fstat looks at the descriptor already open, so the type and size checked are those of the
    // very file that will be read, whatever the name points to later.
    int error = calls.fstat(file.fd(), &st) == 0 ? 0 : errno;
    if (!error && !S_ISREG(st.st_mode))
        error = EINVAL;
    if (!error && st.st_size > MaxJournalSize)
        error = EFBIG;
    if (error)
        file.reset();
    return error;
}

int ReadRecordFile(const PosixCalls &calls, const FileHandle &file, std::string &text)
{
    // The size was checked at open, but the file may have grown since; ReadAll is given the same
    // cap again.
    return ReadAll(calls, file.fd(), text, std::size_t(MaxJournalSize));
}

RunJournal::~RunJournal()
{
    close();
}

void RunJournal::close()
{
    m_file.reset();
    m_folder.reset();
}

int RunJournal::create(const std::string &folder, const std::string &runId, const std::string &text)
{
    // The folder is made where it is missing (true here, false in adopt and the other helpers,
    // which never make it).
    if (const int error = OpenStateFolder(m_calls, folder, true, m_folder))
        return error;
    const int at = m_folder.fd();
    const std::string partial =
        std::string(partialPrefix(m_kind)) + runId + std::string(partialSuffix);
    // O_EXCL makes create fail with EEXIST rather than write over a hidden file of the same run
    // id.
    m_file =
        FileHandle(m_calls, m_calls.open(at, partial.c_str(),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_file) {
        const int error = errno;
        close();
        return error;
    }
    m_name = std::string(journalPrefix(m_kind)) + runId + std::string(journalSuffix);
    // The lock is taken before the file gets its name, so no other process can find the journal
    // under its name with its lock free and adopt it while this run lives.
    int error = m_calls.flock(m_file.fd(), LOCK_EX) == 0 ? 0 : errno;
    if (!error)
        error = WriteAll(m_calls, m_file.fd(), text.data(), text.size());
    if (!error)
        error = FlushFile(m_calls, m_file.fd(), Flush::Data);
    // A journal whose name is not flushed is taken back: the run does not start.
    if (!error)
        error = NameDurably(m_calls, at, partial, m_name);
    if (error) {
        // On any failure the hidden file is unlinked and both handles closed, which also lets go
        // of the lock.
        m_calls.unlink(at, partial.c_str());
        close();
    }
    return error;
}

int RunJournal::adopt(const std::string &path, std::string &text)
{
    text.clear();
    if (const int error = OpenStateFolder(m_calls, std::string(folderOf(path)), false, m_folder))
        return error;
    m_name = baseName(path);
    int error = OpenRecordFile(m_calls, m_folder.fd(), m_name, O_RDWR, m_file);
    // LOCK_NB makes this fail at once with EWOULDBLOCK when a live run or recovery holds the
    // journal, instead of waiting for it.
    if (!error && m_calls.flock(m_file.fd(), LOCK_EX | LOCK_NB) != 0)
        error = errno;
    // A run that ended removed its journal between our open and our lock.
    struct stat st;
    // A link count of zero means the file was unlinked after our open, so its contents are not
    // acted on.
    if (!error && (m_calls.fstat(m_file.fd(), &st) != 0 || st.st_nlink == 0))
        error = ENOENT;
    if (!error)
        error = ReadRecordFile(m_calls, m_file, text);
    if (error) {
        close();
        return error;
    }
    // What the run was cut off writing beside its journal is never read.
    if (const auto staged = stagedName(); !staged.empty())
        m_calls.unlink(m_folder.fd(), ("." + staged + std::string(partialSuffix)).c_str());
    return 0;
}

bool JournalRefusable(int error)
{
    // These come from opening a file that is no regular file, is a link or is too large;
    // EWOULDBLOCK and ENOENT are not among them, so a locked or vanished journal is never set
    // aside.
    return error == EINVAL || error == ELOOP || error == EISDIR || error == EFBIG ||
           error == ENXIO || error == ENODEV;
}

int RefuseJournal(const PosixCalls &calls, const std::string &path)
{
    FileHandle folder;
    if (const int error = OpenStateFolder(calls, std::string(folderOf(path)), false, folder))
        return error;
    return SetAside(calls, folder.fd(), std::string(baseName(path)));
}

// Beside the journal, under its name with the suffix changed.
std::string RunJournal::stagedName() const
{
    // An empty name tells callers the journal has no staged record; readStaged answers it with
    // EBADF.
    if (!m_name.ends_with(journalSuffix))
        return {};
    return m_name.substr(0, m_name.size() - journalSuffix.size()) + std::string(stagedSuffix);
}

int RunJournal::recordStaged(const std::string &text)
{
    if (!m_file)
        return EBADF;
    const auto name = stagedName();
    // Written under ".run-X.staged.part" and named "run-X.staged" once flushed, so a staged record
    // under its name is complete.
    return CreateFileDurably(m_calls, m_folder.fd(), "." + name + std::string(partialSuffix), name,
                             text, Flush::Data);
}

int RunJournal::readStaged(std::string &text)
{
    text.clear();
    // EBADF where no journal is held, either never created or adopted, or already closed.
    if (!m_file || stagedName().empty())
        return EBADF;
    FileHandle file;
    if (const int error = OpenRecordFile(m_calls, m_folder.fd(), stagedName(), O_RDONLY, file))
        return error;
    return ReadRecordFile(m_calls, file, text);
}

int RemoveJournalFile(const PosixCalls &calls, const std::string &path)
{
    FileHandle folder;
    if (const int error = OpenStateFolder(calls, std::string(folderOf(path)), false, folder))
        return error;
    return calls.unlink(folder.fd(), std::string(baseName(path)).c_str()) == 0 ? 0 : errno;
}

int RunJournal::remove()
{
    if (!m_file)
        return 0;
    // The staged copies' record goes first: a journal never lacks one it had while it lives.
    if (const auto staged = stagedName();
        !staged.empty() && m_calls.unlink(m_folder.fd(), staged.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        close();
        return error;
    }
    // ENOENT counts as success, so a journal already gone still removes cleanly.
    const int error =
        m_calls.unlink(m_folder.fd(), m_name.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    close();
    return error;
}

JournalFiles ListRunJournals(const PosixCalls &calls, const std::string &folder, JournalKind kind)
{
    JournalFiles files;
    FileHandle state;
    // A folder that cannot be opened yields three empty lists, not an error.
    if (OpenStateFolder(calls, folder, false, state) != 0)
        return files;
    std::vector<std::string> journalIds, stagedNames;
    ForEachEntry(calls, state.fd(), [&](std::string_view name) {
        if (const auto id = runIdOf(name, journalPrefix(kind), journalSuffix); !id.empty()) {
            files.complete.push_back(folder + "/" + std::string(name));
            journalIds.emplace_back(id);
        } else if (!runIdOf(name, partialPrefix(kind), partialSuffix).empty()) {
            files.partial.push_back(folder + "/" + std::string(name));
        } else if (!runIdOf(name, journalPrefix(kind), stagedSuffix).empty()) {
            stagedNames.emplace_back(name);
        } else if (const auto staged = runIdOf(name, partialPrefix(kind), stagedPartialSuffix);
                   !staged.empty()) {
            stagedNames.emplace_back(name);
        }
    });
    // Staged records, hidden or named, are kept only where no complete journal of the same run id
    // was seen: with "run-X.journal" and "run-X.staged" both present, nothing is listed as staged;
    // with "run-Y.staged" alone, it is.
    for (const auto &name : stagedNames) {
        auto id = runIdOf(name, journalPrefix(kind), stagedSuffix);
        if (id.empty())
            id = runIdOf(name, partialPrefix(kind), stagedPartialSuffix);
        if (std::find(journalIds.begin(), journalIds.end(), id) == journalIds.end())
            files.staged.push_back(folder + "/" + name);
    }
    return files;
}
