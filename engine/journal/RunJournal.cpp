// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/RunJournal.h"

#include "core/Path.h"
#include "engine/journal/RunRecordCheck.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>

namespace {

constexpr std::string_view journalSuffix = ".journal";
constexpr std::string_view partialSuffix = ".part";

std::string_view journalPrefix(JournalKind kind)
{
    return kind == JournalKind::Run ? "run-" : "undo-";
}

std::string_view partialPrefix(JournalKind kind)
{
    return kind == JournalKind::Run ? ".run-" : ".undo-";
}
constexpr std::string_view refusedSuffix = ".refused";

// The run id between a journal's prefix and suffix, empty for any other name.
std::string_view runIdOf(std::string_view name, std::string_view prefix, std::string_view suffix)
{
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() < prefix.size() + suffix.size())
        return {};
    const auto id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return IsRunId(id) ? id : std::string_view{};
}

} // namespace

int MakeFolders(const PosixCalls &calls, const std::string &folder)
{
    for (auto slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const auto part = folder.substr(0, slash);
        if (calls.mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

// Only a regular file is read: a FIFO would block the start, a link could lead anywhere.
int OpenRecordFile(const PosixCalls &calls, const std::string &path, int access, int &fd)
{
    fd = calls.open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    struct stat st;
    int error = calls.fstat(fd, &st) == 0 ? 0 : errno;
    if (!error && !S_ISREG(st.st_mode))
        error = EINVAL;
    if (!error && st.st_size > MaxJournalSize)
        error = EFBIG;
    if (error) {
        calls.close(fd);
        fd = -1;
    }
    return error;
}

int ReadRecordFile(const PosixCalls &calls, int fd, std::string &text)
{
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = calls.read(fd, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got > 0 && text.size() + std::size_t(got) > std::size_t(MaxJournalSize))
            return EFBIG;
        if (got > 0)
            text.append(buffer, std::size_t(got));
        else if (errno != EINTR)
            return errno;
    }
}

std::string RunJournalFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/quillory";
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/quillory";
    return {};
}

RunJournal::~RunJournal()
{
    close();
}

void RunJournal::close()
{
    if (m_fd >= 0)
        m_calls.close(m_fd);
    m_fd = -1;
}

int RunJournal::create(const std::string &folder, const std::string &runId, const std::string &text)
{
    if (folder.empty())
        return ENOENT;
    if (const int error = MakeFolders(m_calls, folder))
        return error;
    const std::string partial =
        folder + "/" + std::string(partialPrefix(m_kind)) + runId + std::string(partialSuffix);
    m_fd = m_calls.open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return errno;
    m_path = folder + "/" + std::string(journalPrefix(m_kind)) + runId + std::string(journalSuffix);
    int error = m_calls.flock(m_fd, LOCK_EX) == 0 ? 0 : errno;
    if (!error)
        error = WriteAll(m_calls, m_fd, text.data(), text.size());
    if (!error && m_calls.fdatasync(m_fd) != 0)
        error = errno;
    if (!error && m_calls.rename(partial.c_str(), m_path.c_str(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (!error)
        error = SyncFolder(m_calls, folder);
    if (error) {
        m_calls.unlink(partial.c_str());
        close();
    }
    return error;
}

int RunJournal::adopt(const std::string &path, std::string &text)
{
    int error = OpenRecordFile(m_calls, path, O_RDWR, m_fd);
    if (error)
        return error;
    m_path = path;
    if (m_calls.flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    // A run that ended removed its journal between our open and our lock.
    struct stat st;
    if (!error && (m_calls.fstat(m_fd, &st) != 0 || st.st_nlink == 0))
        error = ENOENT;
    text.clear();
    if (!error)
        error = ReadRecordFile(m_calls, m_fd, text);
    if (error)
        close();
    return error;
}

bool JournalRefusable(int error)
{
    return error == EINVAL || error == ELOOP || error == EISDIR || error == EFBIG ||
           error == ENXIO || error == ENODEV;
}

int RefuseJournal(const PosixCalls &calls, const std::string &path)
{
    std::string aside = path + std::string(refusedSuffix);
    for (int n = 2;; ++n) {
        if (calls.rename(path.c_str(), aside.c_str(), RENAME_NOREPLACE) == 0)
            return SyncFolder(calls, std::string(folderOf(path)));
        if (errno != EEXIST || n > 100)
            return errno;
        aside = path + std::string(refusedSuffix) + "." + std::to_string(n);
    }
}

int RunJournal::remove()
{
    if (m_fd < 0)
        return 0;
    const int error = m_calls.unlink(m_path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    close();
    return error;
}

JournalFiles ListRunJournals(const PosixCalls &calls, const std::string &folder, JournalKind kind)
{
    JournalFiles files;
    DIR *dir = calls.opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent *entry = calls.readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!runIdOf(name, journalPrefix(kind), journalSuffix).empty())
            files.complete.push_back(folder + "/" + std::string(name));
        else if (!runIdOf(name, partialPrefix(kind), partialSuffix).empty())
            files.partial.push_back(folder + "/" + std::string(name));
    }
    calls.closedir(dir);
    return files;
}
