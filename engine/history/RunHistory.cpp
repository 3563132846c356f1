// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/history/RunHistory.h"

#include "core/Path.h"
#include "engine/journal/RunJournal.h"
#include "engine/system/DurableFiles.h"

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

// Pads the sequence to sequenceWidth digits. For example, sequence 7 gives
// "00000000000000000007-", then the run id, then ".history".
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
    // Exactly 20 + 1 + 16 + 8 = 45 bytes. A hidden ".<run id>.history.part" name fails both this
    // length and the suffix test, so a cut-off write is never listed.
    if (name.size() != sequenceWidth + 1 + runIdSize + recordSuffix.size() ||
        name[sequenceWidth] != '-' || !name.ends_with(recordSuffix))
        return false;
    const auto digits = name.substr(0, sequenceWidth);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto end = digits.data() + digits.size();
    // A 20-digit value above the largest 64-bit number gives result_out_of_range, and the name is
    // refused.
    const auto parsed = std::from_chars(digits.data(), end, sequence);
    runId = name.substr(sequenceWidth + 1, runIdSize);
    return parsed.ec == std::errc{} && parsed.ptr == end && IsRunId(runId);
}

// A file that is no whole, sound record of its run, as against one that could not be read.
constexpr int notARecord = EBADMSG;

// These errors mean the file itself is bad. newest sets such a file aside, while other errors (a
// failed open or read) stop it instead.
bool refusable(int error)
{
    return error == notARecord || JournalRefusable(error);
}

} // namespace

// m_trash is built from the home trash and uid, and every fault check measures Trash entries
// against it.
RunHistory::RunHistory(const PosixCalls &calls, const EnginePlaces &places)
    : m_calls(calls), m_trash{places.homeTrash, places.uid}, m_stateFolder(places.stateFolder)
{}

int RunHistory::openFolder(bool make, FileHandle &folder) const
{
    // With no state folder, every call sees a missing history.
    if (m_stateFolder.empty())
        return ENOENT;
    return OpenStateSubfolder(m_calls, m_stateFolder, HistoryFolderName, make, folder);
}

std::vector<RunHistory::Entry> RunHistory::entries(int folder) const
{
    std::vector<Entry> found;
    ForEachEntry(m_calls, folder, [&found](std::string_view name) {
        Entry e;
        std::string_view runId;
        if (parseName(name, e.sequence, runId)) {
            e.name = name;
            e.runId = runId;
            found.push_back(std::move(e));
        }
    });
    // Sorting by name too keeps a fixed order even if two files share a sequence.
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.sequence, a.name) < std::tie(b.sequence, b.name);
    });
    return found;
}

std::vector<RunHistory::Entry> RunHistory::entries() const
{
    FileHandle folder;
    // A folder that cannot be opened lists nothing, so count gives 0.
    return openFolder(false, folder) == 0 ? entries(folder.fd()) : std::vector<Entry>{};
}

std::size_t RunHistory::count() const
{
    return entries().size();
}

int RunHistory::save(const RunHistoryRecord &record)
{
    // An empty record skips the check, and saveOwn then returns 0 without writing.
    if (!record.empty() && !HistoryRecordFault(record, m_trash).empty())
        return EINVAL;
    return saveOwn(record);
}

int RunHistory::saveOwn(const RunHistoryRecord &record)
{
    if (record.empty())
        return 0;
    FileHandle folder;
    if (const int error = openFolder(true, folder))
        return error;
    const auto kept = entries(folder.fd());
    // At most one record per run id is written here, so that update and drop find the run's file
    // by its id.
    if (std::any_of(kept.begin(), kept.end(),
                    [&record](const Entry &e) { return e.runId == record.runId; }))
        return EEXIST;
    // Refused rather than wrapped to 0, which would sort the new record as the oldest.
    if (!kept.empty() && kept.back().sequence == std::numeric_limits<std::uint64_t>::max())
        return EOVERFLOW;
    // The first record gets 1, and each later one gets one past the newest: after ...07 the next
    // is ...08.
    const auto sequence = kept.empty() ? 1 : kept.back().sequence + 1;
    if (const int error = write(folder.fd(), record, recordName(sequence, record.runId)))
        return error;
    // Trimming comes only after the new record is written; its failures are ignored.
    trim(folder.fd());
    return 0;
}

int RunHistory::update(const RunHistoryRecord &record)
{
    if (!HistoryRecordFault(record, m_trash).empty())
        return EINVAL;
    FileHandle folder;
    if (const int error = openFolder(false, folder))
        return error;
    const auto kept = entries(folder.fd());
    const auto it = std::find_if(kept.begin(), kept.end(),
                                 [&record](const Entry &e) { return e.runId == record.runId; });
    // The record is rewritten under its existing name with replaces set, so its sequence and its
    // place in the order stay.
    return it == kept.end() ? ENOENT : write(folder.fd(), record, it->name, true);
}

// Whole under a hidden name, flushed, renamed (over another record only where it replaces
// it), and the folder flushed: a record under its name is always complete, and none is left
// where this fails.
int RunHistory::write(int folder, const RunHistoryRecord &record, const std::string &name,
                      bool replaces)
{
    // Each run has its own hidden name, so saves for two runs never share one temporary.
    const auto partial = "." + record.runId + std::string(partialSuffix);
    const auto text = EncodeHistoryRecord(record);
    int error = CreateFileDurably(m_calls, folder, partial, name, text, Flush::Whole, replaces);
    // Left by an earlier try of this run's that was cut off.
    if (error == EEXIST && m_calls.unlink(folder, partial.c_str()) == 0)
        error = CreateFileDurably(m_calls, folder, partial, name, text, Flush::Whole, replaces);
    return error;
}

void RunHistory::trim(int folder)
{
    const auto kept = entries(folder);
    bool removed = false;
    // This removes the oldest kept.size() - MaxHistoryRecords entries: with 23 kept, entries 0 to
    // 2 go and 20 stay. The unlink comes first in the or, so it runs even once removed is true.
    for (std::size_t i = 0; i + MaxHistoryRecords < kept.size(); ++i)
        removed = m_calls.unlink(folder, kept[i].name.c_str()) == 0 || removed;
    // A record left by a power cut is dropped by the next save.
    if (removed)
        (void)FlushFolder(m_calls, folder);
}

int RunHistory::read(int folder, const Entry &entry, RunHistoryRecord &record)
{
    FileHandle file;
    std::string text;
    if (const int error = OpenRecordFile(m_calls, folder, entry.name, O_RDONLY, file))
        return error;
    if (const int error = ReadRecordFile(m_calls, file, text))
        return error;
    // A record whose run id differs from the id in its file name is refused like a damaged one.
    if (!DecodeHistoryRecord(text, record) || !HistoryRecordFault(record, m_trash).empty() ||
        record.runId != entry.runId)
        return notARecord;
    return 0;
}

int RunHistory::newest(RunHistoryRecord &record)
{
    FileHandle folder;
    if (openFolder(false, folder) != 0)
        return ENOENT;
    const auto kept = entries(folder.fd());
    // The walk goes from newest to oldest, so the first sound record found is the one returned.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const int error = read(folder.fd(), *it, record);
        if (error == 0)
            return 0;
        // Cleared so that a failed read leaves no half-decoded record behind.
        record = {};
        // Dropped meanwhile by another window of this user's.
        if (error == ENOENT)
            continue;
        if (!refusable(error))
            return error;
        (void)SetAside(m_calls, folder.fd(), it->name);
    }
    return ENOENT;
}

void RunHistory::discardPartial(const std::string &runId)
{
    FileHandle folder;
    // Acts only for a run id of valid form; the unlink's result is ignored.
    if (IsRunId(runId) && openFolder(false, folder) == 0)
        m_calls.unlink(folder.fd(), ("." + runId + std::string(partialSuffix)).c_str());
}

int RunHistory::drop(const RunHistoryRecord &record)
{
    FileHandle folder;
    if (const int error = openFolder(false, folder))
        return error;
    bool found = false;
    // Every entry with this run id is removed. An ENOENT from unlink means the file is already
    // gone, and still counts as found.
    for (const auto &e : entries(folder.fd())) {
        if (e.runId != record.runId)
            continue;
        if (m_calls.unlink(folder.fd(), e.name.c_str()) != 0 && errno != ENOENT)
            return errno;
        found = true;
    }
    if (!found)
        return ENOENT;
    // The folder is flushed so the removal lasts, and the flush's error is what drop returns.
    return FlushFolder(m_calls, folder.fd());
}
