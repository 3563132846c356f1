// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/history/RunHistory.h"

#include "engine/journal/RunJournal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view recordSuffix = ".history";
constexpr std::string_view partialSuffix = ".history.part";
constexpr std::size_t sequenceWidth = 20; // every 64-bit number
constexpr std::size_t runIdSize = 16;

std::string recordName(std::uint64_t sequence, const std::string &runId)
{
    auto name = std::to_string(sequence);
    name.insert(0, sequenceWidth - name.size(), '0');
    name += '-';
    name += runId;
    name += recordSuffix;
    return name;
}

// Only names of the form recordName makes; any other file in the folder is no record.
bool parseName(std::string_view name, std::uint64_t &sequence, std::string_view &runId)
{
    if (name.size() != sequenceWidth + 1 + runIdSize + recordSuffix.size() ||
        name[sequenceWidth] != '-' || !name.ends_with(recordSuffix))
        return false;
    const auto digits = name.substr(0, sequenceWidth);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto end = digits.data() + digits.size();
    const auto parsed = std::from_chars(digits.data(), end, sequence);
    runId = name.substr(sequenceWidth + 1, runIdSize);
    return parsed.ec == std::errc{} && parsed.ptr == end && IsRunId(runId);
}

// A file that is no whole, sound record of its run, as against one that could not be read.
constexpr int notARecord = EBADMSG;

bool refusable(int error)
{
    return error == notARecord || JournalRefusable(error);
}

} // namespace

std::string RunHistoryFolder()
{
    const auto state = RunJournalFolder();
    return state.empty() ? state : state + "/history";
}

RunHistory::RunHistory(const PosixCalls &calls, const TrashPlaces &trash, std::string folder)
    : m_calls(calls), m_trash(trash), m_folder(std::move(folder))
{}

std::vector<RunHistory::Entry> RunHistory::entries() const
{
    std::vector<Entry> found;
    DIR *dir = m_folder.empty() ? nullptr : m_calls.opendir(m_folder.c_str());
    if (!dir)
        return found;
    while (const dirent *entry = m_calls.readdir(dir)) {
        Entry e;
        std::string_view runId;
        if (parseName(entry->d_name, e.sequence, runId)) {
            e.name = entry->d_name;
            e.runId = runId;
            found.push_back(std::move(e));
        }
    }
    m_calls.closedir(dir);
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.sequence, a.name) < std::tie(b.sequence, b.name);
    });
    return found;
}

std::size_t RunHistory::count() const
{
    return entries().size();
}

int RunHistory::save(const RunHistoryRecord &record)
{
    if (!record.empty() && !HistoryRecordFault(record, m_trash).empty())
        return EINVAL;
    return saveOwn(record);
}

int RunHistory::saveOwn(const RunHistoryRecord &record)
{
    if (record.empty())
        return 0;
    if (m_folder.empty())
        return ENOENT;
    if (const int error = MakeFolders(m_calls, m_folder))
        return error;
    const auto kept = entries();
    if (std::any_of(kept.begin(), kept.end(),
                    [&record](const Entry &e) { return e.runId == record.runId; }))
        return EEXIST;
    if (!kept.empty() && kept.back().sequence == std::numeric_limits<std::uint64_t>::max())
        return EOVERFLOW;
    const auto sequence = kept.empty() ? 1 : kept.back().sequence + 1;
    if (const int error = write(record, recordName(sequence, record.runId)))
        return error;
    trim();
    return 0;
}

int RunHistory::update(const RunHistoryRecord &record)
{
    if (!HistoryRecordFault(record, m_trash).empty())
        return EINVAL;
    const auto kept = entries();
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [&record](const Entry &e) { return e.runId == record.runId; });
    return it == kept.end() ? ENOENT : write(record, it->name, true);
}

// Whole under a hidden name, flushed, renamed (over another record only where it replaces
// it), and the folder flushed: a record under its name is always complete, and none is left
// where this fails.
int RunHistory::write(const RunHistoryRecord &record, const std::string &name, bool replaces)
{
    const auto partial = pathOf("." + record.runId + std::string(partialSuffix));
    const auto path = pathOf(name);
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = m_calls.open(partial.c_str(), flags, 0600);
    // Left by an earlier try of this run's that was cut off.
    if (fd < 0 && errno == EEXIST && m_calls.unlink(partial.c_str()) == 0)
        fd = m_calls.open(partial.c_str(), flags, 0600);
    if (fd < 0)
        return errno;
    const auto text = EncodeHistoryRecord(record);
    int error = WriteAll(m_calls, fd, text.data(), text.size());
    if (!error && m_calls.fsync(fd) != 0)
        error = errno;
    if (m_calls.close(fd) != 0 && !error)
        error = errno;
    if (!error &&
        m_calls.rename(partial.c_str(), path.c_str(), replaces ? 0 : RENAME_NOREPLACE) != 0)
        error = errno;
    if (error) {
        m_calls.unlink(partial.c_str());
        return error;
    }
    // Unflushed, the name may not outlive a power cut: the save failed. A record that replaced
    // its older self stays: either is sound.
    error = SyncFolder(m_calls, m_folder);
    if (error && !replaces)
        m_calls.unlink(path.c_str());
    return error;
}

void RunHistory::trim()
{
    const auto kept = entries();
    bool removed = false;
    for (std::size_t i = 0; i + MaxHistoryRecords < kept.size(); ++i)
        removed = m_calls.unlink(pathOf(kept[i].name).c_str()) == 0 || removed;
    if (removed)
        (void)SyncFolder(m_calls, m_folder);
}

int RunHistory::read(const Entry &entry, RunHistoryRecord &record)
{
    int fd = -1;
    int error = OpenRecordFile(m_calls, pathOf(entry.name), O_RDONLY, fd);
    if (error)
        return error;
    std::string text;
    error = ReadRecordFile(m_calls, fd, text);
    m_calls.close(fd);
    if (error)
        return error;
    if (!DecodeHistoryRecord(text, record) || !HistoryRecordFault(record, m_trash).empty() ||
        record.runId != entry.runId)
        return notARecord;
    return 0;
}

int RunHistory::newest(RunHistoryRecord &record)
{
    const auto kept = entries();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const int error = read(*it, record);
        if (error == 0)
            return 0;
        record = {};
        // Dropped meanwhile by another window of this user's.
        if (error == ENOENT)
            continue;
        if (!refusable(error))
            return error;
        (void)RefuseJournal(m_calls, pathOf(it->name));
    }
    return ENOENT;
}

void RunHistory::discardPartial(const std::string &runId)
{
    if (IsRunId(runId))
        m_calls.unlink(pathOf("." + runId + std::string(partialSuffix)).c_str());
}

int RunHistory::drop(const RunHistoryRecord &record)
{
    bool found = false;
    for (const auto &e : entries()) {
        if (e.runId != record.runId)
            continue;
        if (m_calls.unlink(pathOf(e.name).c_str()) != 0 && errno != ENOENT)
            return errno;
        found = true;
    }
    return found ? SyncFolder(m_calls, m_folder) : ENOENT;
}
