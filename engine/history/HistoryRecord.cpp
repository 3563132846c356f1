// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/history/HistoryRecord.h"

#include "core/Path.h"
#include "engine/journal/SealedText.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

constexpr std::string_view header = "QUILLORY-HISTORY";
constexpr std::string_view trailer = "end\n";

// What the lines before a file's line said: a file's source is a name in the sources'
// folder, its target the name the rule gives it, its position the one before it plus the
// step its line gives, and a file known by its inode alone lies on device. Its name is the
// bytes it shares with the name before and the rest, and its inode a step from the inode
// before.
struct Decoding
{
    bool firstVersion = false;
    bool ruleRead = false;
    std::optional<std::string> sourceFolder;
    std::optional<std::uint64_t> device;
    std::optional<std::size_t> lastPosition;
    std::string lastName;
    std::uint64_t lastInode = 0;
};

// 'p': a file known by its inode alone; 'q': one known whole.
bool decodeFile(RecordReader &r, RunHistoryRecord &record, Decoding &d, bool whole)
{
    HistoryFile file;
    const auto step = r.number<std::size_t>();
    r.frontCoded(d.lastName);
    if (whole)
        file.left = r.identity();
    else
        file.left = {d.device.value_or(0), r.step(d.lastInode), 0, 0};
    d.lastInode = file.left.inode;
    // The position is checked before it numbers a name: the count bounds it.
    const auto count = std::size_t(std::max(record.rule.Count, 0));
    if (!r.ok() || !d.ruleRead || !d.sourceFolder || (!whole && !d.device) || step >= count ||
        d.lastPosition.value_or(0) >= count - step)
        return false;
    file.position = d.lastPosition.value_or(0) + step;
    d.lastPosition = file.position;
    file.source = *d.sourceFolder + d.lastName;
    const auto number = record.rule.Start + std::int64_t(file.position);
    file.target = record.destFolder + MakeNewFileName(record.rule, number, file.source);
    record.files.push_back(std::move(file));
    return r.endLine();
}

// The first version wrote each file whole: its position, source, target and identity as the
// run left it. Records it kept are still undone; the whole-record check reads them as any.
bool decodeFirstVersionFile(RecordReader &r, RunHistoryRecord &record)
{
    HistoryFile file;
    file.position = r.number<std::size_t>();
    file.source = r.bytes();
    file.target = r.bytes();
    file.left = r.identity();
    record.files.push_back(std::move(file));
    return r.endLine();
}

bool decodeLine(RecordReader &r, char tag, RunHistoryRecord &record, Decoding &d)
{
    if (d.firstVersion && tag == 'p')
        return decodeFirstVersionFile(r, record);
    switch (tag) {
    case 'g':
        if (!r.rule(record.rule))
            return false;
        record.destFolder = r.bytes();
        d.ruleRead = true;
        return r.endLine();
    case 'e':
        record.endedNs = r.number<std::int64_t>();
        return r.endLine();
    case 's':
        d.sourceFolder = r.bytes();
        return r.endLine();
    case 'f': {
        RecordedFolder folder{std::string(r.bytes()), {}};
        folder.volume = r.volume();
        record.folders.push_back(std::move(folder));
        return r.endLine();
    }
    case 'd':
        d.device = r.number<std::uint64_t>();
        return r.endLine();
    case 'p':
    case 'q':
        return decodeFile(r, record, d, tag == 'q');
    case 't': {
        HistoryTrashEntry trashed;
        trashed.position = r.number<std::size_t>();
        trashed.entry.infoPath = r.bytes();
        trashed.entry.filePath = r.bytes();
        record.trashed.push_back(std::move(trashed));
        return r.endLine();
    }
    default:
        return false;
    }
}

bool decodeBody(std::string_view body, RunHistoryRecord &record, bool firstVersion)
{
    record = {};
    Decoding d;
    d.firstVersion = firstVersion;
    return ReadRecordLines(
        body, trailer,
        [&](RecordReader &r) {
            record.runId = r.bytes();
            record.deleteSource = r.number<int>() != 0;
        },
        [&](RecordReader &r, char tag) { return decodeLine(r, tag, record, d); });
}

bool allDifferent(std::vector<std::string_view> &names)
{
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Positions ascend, each within the run, and no source or target is another file's too.
std::string_view filesFault(const RunHistoryRecord &record)
{
    const auto count = std::size_t(std::max(record.rule.Count, 0));
    const auto sourceFolder = folderPrefix(record.files.front().source);
    std::vector<std::string_view> sources, targets;
    sources.reserve(record.files.size());
    targets.reserve(record.files.size());
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        const auto &file = record.files[i];
        if (i > 0 && file.position <= record.files[i - 1].position)
            return "positions out of order or twice";
        if (file.position >= count)
            return "a position past the run's last";
        if (const auto why = SourceFault(sourceFolder, file.source); !why.empty())
            return why;
        const auto number = record.rule.Start + std::int64_t(file.position);
        if (const auto why =
                TargetFault(record.rule, record.destFolder, number, file.source, file.target);
            !why.empty())
            return why;
        if (!file.left.exists() || file.left.inode == 0)
            return "a file left with no identity";
        if (!file.left.timesKnown() && record.endedNs <= 0)
            return "a file known by its inode alone and no end to the run";
        sources.push_back(file.source);
        targets.push_back(file.target);
    }
    if (!allDifferent(sources))
        return "two files from one source";
    if (!allDifferent(targets))
        return "two files at one target";
    return {};
}

// The folders are the sources' and the destination, each once, so that an undo can tell
// both are on the volumes the run found them on.
std::string_view foldersFault(const RunHistoryRecord &record)
{
    const std::set<std::string_view> named{folderPrefix(record.files.front().source),
                                           record.destFolder};
    std::set<std::string_view> recorded;
    for (const auto &folder : record.folders) {
        if (!named.count(folder.path))
            return "a folder that no source or target is in";
        if (!recorded.insert(folder.path).second)
            return "a folder recorded twice";
    }
    return recorded.size() == named.size() ? std::string_view{}
                                           : "a folder of the run not recorded";
}

std::string_view trashFault(const RunHistoryRecord &record, const TrashPlaces &trash)
{
    if (record.trashed.empty())
        return {};
    std::unordered_set<std::string_view> files;
    files.reserve(2 * record.files.size());
    for (const auto &file : record.files) {
        files.insert(file.source);
        files.insert(file.target);
    }
    std::set<std::size_t> positions;
    for (const auto &t : record.trashed) {
        const auto at = std::lower_bound(
            record.files.begin(), record.files.end(), t.position,
            [](const HistoryFile &file, std::size_t position) { return file.position < position; });
        if (at == record.files.end() || at->position != t.position)
            return "a Trash entry at no position of the run";
        if (!positions.insert(t.position).second)
            return "two Trash entries for one target";
        if (!TrashTopdir(t.entry, trash))
            return "a Trash entry outside a trash";
        if (files.count(t.entry.filePath) || files.count(t.entry.infoPath))
            return "a Trash entry at a file of the run";
    }
    return {};
}

std::string_view sourceFolderOf(const RunHistoryRecord &record)
{
    return record.files.empty() ? std::string_view{} : folderPrefix(record.files.front().source);
}

std::size_t bodySizeEstimate(const RunHistoryRecord &record)
{
    const auto sourceFolder = sourceFolderOf(record);
    std::size_t size = 256 + record.destFolder.size() + sourceFolder.size();
    for (const auto &file : record.files)
        size += 64 + file.source.size() - sourceFolder.size();
    return size;
}

void encodeBody(const RunHistoryRecord &record, std::string &out)
{
    const auto sourceFolder = sourceFolderOf(record);
    RecordWriter w(out);
    w.tag('i').bytes(record.runId).number(int(record.deleteSource)).end();
    w.tag('g').rule(record.rule).bytes(record.destFolder).end();
    w.tag('e').number(record.endedNs).end();
    w.tag('s').bytes(sourceFolder).end();
    for (const auto &folder : record.folders)
        w.tag('f').bytes(folder.path).volume(folder.volume).end();
    // The files known by their inode alone share one device, written once.
    const auto inodeOnly = std::find_if(record.files.begin(), record.files.end(),
                                        [](const auto &file) { return !file.left.timesKnown(); });
    const auto device = inodeOnly != record.files.end() ? inodeOnly->left.device : 0;
    if (inodeOnly != record.files.end())
        w.tag('d').number(device).end();
    std::size_t last = 0;
    std::string_view lastName;
    std::uint64_t lastInode = 0;
    for (const auto &file : record.files) {
        // A source outside the folder keeps its whole path, which the check then refuses.
        std::string_view name = file.source;
        if (name.starts_with(sourceFolder))
            name.remove_prefix(sourceFolder.size());
        const bool whole = file.left.timesKnown() || file.left.device != device;
        w.tag(whole ? 'q' : 'p').number(file.position - last).frontCoded(name, lastName);
        if (whole)
            w.identity(file.left);
        else
            w.step(file.left.inode, lastInode);
        w.end();
        last = file.position;
        lastName = name;
        lastInode = file.left.inode;
    }
    for (const auto &t : record.trashed)
        w.tag('t').number(t.position).bytes(t.entry.infoPath).bytes(t.entry.filePath).end();
    out += trailer;
}

} // namespace

std::string EncodeHistoryRecordBody(const RunHistoryRecord &record)
{
    return EncodeBody(bodySizeEstimate(record), [&](std::string &out) { encodeBody(record, out); });
}

std::string SealHistoryRecord(std::string_view body)
{
    return SealText(header, HistoryRecordVersion, body);
}

std::string EncodeHistoryRecord(const RunHistoryRecord &record)
{
    return EncodeSealed(header, HistoryRecordVersion, bodySizeEstimate(record),
                        [&](std::string &text) { encodeBody(record, text); });
}

// Records kept by the first version stay in the history and can still be undone.
bool DecodeHistoryRecord(std::string_view text, RunHistoryRecord &record)
{
    if (OpenSealedText(text, header, {HistoryRecordVersion, 1},
                       [&record](std::string_view body, int version) {
                           return decodeBody(body, record, version == 1);
                       }))
        return true;
    record = {};
    return false;
}

std::string_view HistoryRecordFault(const RunHistoryRecord &record, const TrashPlaces &trash)
{
    if (!IsRunId(record.runId))
        return "a run id of another form";
    if (record.files.empty())
        return "a history without files";
    for (const auto fault : {filesFault, foldersFault}) {
        if (const auto why = fault(record); !why.empty())
            return why;
    }
    return trashFault(record, trash);
}
