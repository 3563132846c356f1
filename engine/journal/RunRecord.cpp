// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/RunRecord.h"

#include "core/Path.h"
#include "engine/journal/SealedText.h"
#include "engine/plan/TempName.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::string_view header = "QUILLORY-RUN";
constexpr std::string_view trailer = "end\n";

std::pair<std::string_view, std::string_view> splitPath(std::string_view path)
{
    return {folderPrefix(path), baseName(path)};
}

// Folders get numbers in the order they first appear; runs use one or two. The recorded
// ones come first, with their volumes.
class FolderTable
{
public:
    FolderTable(const std::vector<RecordedFolder> &recorded, std::string &out) : m_out(out)
    {
        for (const auto &folder : recorded)
            add(folder.path, folder.volume);
    }

    std::size_t numberOf(std::string_view folder)
    {
        if (m_last < m_folders.size() && m_folders[m_last] == folder)
            return m_last;
        const auto it = m_numbers.find(std::string(folder));
        return m_last = it != m_numbers.end() ? it->second : add(folder, {});
    }

private:
    std::size_t add(std::string_view folder, const FolderVolume &volume)
    {
        const auto [it, added] = m_numbers.try_emplace(std::string(folder), m_folders.size());
        if (added) {
            m_folders.emplace_back(folder);
            RecordWriter(m_out).tag('f').bytes(folder).volume(volume).end();
        }
        return it->second;
    }

    std::string &m_out;
    std::vector<std::string> m_folders;
    std::unordered_map<std::string, std::size_t> m_numbers;
    std::size_t m_last = 0;
};

// A position's target is the rule's name for it, so only its source is written. Sources
// named alike and inodes given out in turn make most of a line: the name is written as the
// bytes it shares with the one before and the rest, the device and inode as steps from the
// ones before. The group is how far back the group's first listing lies, nought for a file
// listed once.
void encodePositions(const RunRecord &record, std::string &out)
{
    FolderTable folders(record.folders, out);
    RecordWriter w(out);
    std::string_view lastName;
    FileIdentity lastId;
    for (std::size_t i = 0; i < record.sources.size(); ++i) {
        const auto [sourceFolder, sourceName] = splitPath(record.sources[i]);
        const auto folder = folders.numberOf(sourceFolder); // may write its line first
        const auto &id = record.sourceIds[i];
        w.tag('p').number(folder).frontCoded(sourceName, lastName);
        w.number(i - std::size_t(record.plan.groupOf[i]));
        w.step(id.device, lastId.device).step(id.inode, lastId.inode);
        w.number(id.size).number(id.mtimeNs).end();
        lastName = sourceName;
        lastId = id;
    }
}

// Steps from one on that go as one run: one kind other than a ring's, positions one apart in
// one direction, and guards all absent or one fixed step apart, as a chain's or a run without
// collisions are.
struct StepRun
{
    std::size_t length = 1;
    std::int64_t direction = 0, guardStep = 0;
};

StepRun stepRunFrom(const std::vector<RunStep> &steps, std::size_t s)
{
    if (s + 1 >= steps.size() || steps[s].kind == RunStepKind::Ring)
        return {};
    const auto &first = steps[s];
    StepRun run{1, std::int64_t(steps[s + 1].index) - std::int64_t(first.index),
                std::int64_t(steps[s + 1].guard) - first.guard};
    if (run.direction != 1 && run.direction != -1)
        return {};
    for (; s + run.length < steps.size(); ++run.length) {
        const auto &before = steps[s + run.length - 1], &next = steps[s + run.length];
        if (next.kind != first.kind || (next.guard == NoGuard) != (first.guard == NoGuard) ||
            std::int64_t(next.index) - std::int64_t(before.index) != run.direction ||
            std::int64_t(next.guard) - before.guard != run.guardStep)
            break;
    }
    return run;
}

void encodeSteps(const std::vector<RunStep> &steps, std::string &out)
{
    RecordWriter w(out);
    for (std::size_t s = 0; s < steps.size();) {
        const auto &step = steps[s];
        const auto run = stepRunFrom(steps, s);
        if (run.length == 1) {
            w.tag('s').number(int(step.kind)).number(step.index).number(step.guard).end();
        } else {
            w.tag('n').number(int(step.kind)).number(step.index).number(run.length);
            w.number(run.direction).number(step.guard).number(run.guardStep).end();
        }
        s += run.length;
    }
}

// What the lines before this one said. A record of the earlier version writes each target
// whole and each step on a line of its own.
struct Decoding
{
    bool earlier = false;
    std::optional<std::size_t> numberWidth; // once the rule is read
    std::vector<std::string> folders;
    std::string lastName;
    FileIdentity lastId;
    std::size_t lineRoom = 0; // the most position lines the body can hold
};

// A journal of many positions is read without growing its lists again and again; the count
// is the rule's, bounded by what the body can hold, so a forged one reserves nothing huge.
void reservePositions(RunRecord &record, std::size_t count)
{
    record.sources.reserve(count);
    record.targets.reserve(count);
    record.sourceIds.reserve(count);
    record.plan.groupOf.reserve(count);
}

bool decodeEarlierPosition(RecordReader &r, RunRecord &record, const Decoding &d)
{
    const auto s = r.number<std::size_t>();
    const auto sourceName = r.bytes();
    const auto t = r.number<std::size_t>();
    const auto targetName = r.bytes();
    const auto group = r.number<int>();
    if (!r.ok() || s >= d.folders.size() || t >= d.folders.size())
        return false;
    record.sources.push_back(d.folders[s] + std::string(sourceName));
    record.targets.push_back(d.folders[t] + std::string(targetName));
    record.plan.groupOf.push_back(group);
    record.sourceIds.push_back(r.identity());
    return r.endLine();
}

bool decodePosition(RecordReader &r, RunRecord &record, Decoding &d)
{
    if (d.earlier)
        return decodeEarlierPosition(r, record, d);
    const auto s = r.number<std::size_t>();
    r.frontCoded(d.lastName);
    const auto back = r.number<std::size_t>();
    FileIdentity id;
    id.device = r.step(d.lastId.device);
    id.inode = r.step(d.lastId.inode);
    id.size = r.number<std::int64_t>();
    id.mtimeNs = r.number<std::int64_t>();
    const auto i = record.sources.size();
    if (!r.ok() || s >= d.folders.size() || !d.numberWidth || back > i)
        return false;
    d.lastId = id;
    record.sources.push_back(d.folders[s] + d.lastName);
    record.plan.groupOf.push_back(int(i - back));
    std::string target;
    target.reserve(record.destFolder.size() + record.rule.Prefix.size() + *d.numberWidth + 1 +
                   record.rule.CustomExt.size() + d.lastName.size());
    target = record.destFolder;
    AppendNewFileName(target, record.rule, record.rule.Start + std::int64_t(i),
                      record.sources.back(), *d.numberWidth);
    record.targets.push_back(std::move(target));
    record.sourceIds.push_back(id);
    return r.endLine();
}

// A run of steps is checked to lie within the positions and the groups before it is spelled
// out, so that a huge count is refused before anything is held for it.
bool decodeStepRun(RecordReader &r, RunRecord &record)
{
    const auto kind = r.number<int>();
    const auto first = r.number<std::int64_t>();
    const auto count = r.number<std::int64_t>();
    const auto direction = r.number<std::int64_t>();
    const auto guard = r.number<std::int64_t>();
    const auto guardStep = r.number<std::int64_t>();
    const auto positions = std::int64_t(record.sources.size());
    const auto groups = std::int64_t(record.plan.groupCount);
    if (!r.ok() || (kind != int(RunStepKind::Transfer) && kind != int(RunStepKind::LeaveInPlace)) ||
        (direction != 1 && direction != -1) || count < 2 ||
        count > positions - std::int64_t(record.plan.steps.size()))
        return false;
    const auto last = first + (count - 1) * direction;
    if (first < 0 || first >= positions || last < 0 || last >= positions)
        return false;
    if (guard == NoGuard
            ? guardStep != 0
            : guard < 0 || guard >= groups || guardStep < -groups || guardStep > groups ||
                  guard + (count - 1) * guardStep < 0 || guard + (count - 1) * guardStep >= groups)
        return false;
    for (std::int64_t k = 0; k < count; ++k) {
        const auto stepGuard = guard == NoGuard ? NoGuard : int(guard + k * guardStep);
        record.plan.steps.push_back(
            {RunStepKind(kind), std::size_t(first + k * direction), stepGuard});
    }
    return r.endLine();
}

bool decodeLine(RecordReader &r, char tag, RunRecord &record, Decoding &d)
{
    switch (tag) {
    case 'f': {
        RecordedFolder folder{std::string(r.bytes()), {}};
        folder.volume = r.volume();
        d.folders.push_back(folder.path);
        record.folders.push_back(std::move(folder));
        return r.endLine();
    }
    case 'g': {
        if (!r.rule(record.rule))
            return false;
        record.destFolder = r.bytes();
        d.numberWidth = NumberWidth(record.rule);
        reservePositions(record, std::min(std::size_t(std::max(record.rule.Count, 0)), d.lineRoom));
        return r.endLine();
    }
    case 'p':
        return decodePosition(r, record, d);
    case 'n':
        return !d.earlier && decodeStepRun(r, record);
    case 'u': {
        UnrelatedFile u;
        u.position = r.number<std::size_t>();
        u.identity = r.identity();
        u.error = r.number<int>();
        u.entry.infoPath = r.bytes();
        u.entry.filePath = r.bytes();
        record.unrelated.push_back(std::move(u));
        return r.endLine();
    }
    case 's': {
        const auto kind = r.number<int>();
        const auto index = r.number<std::size_t>();
        const auto guard = r.number<int>();
        if (kind < 0 || kind > int(RunStepKind::Ring))
            return false;
        record.plan.steps.push_back({RunStepKind(kind), index, guard});
        return r.endLine();
    }
    case 'r': {
        const auto size = r.number<std::size_t>();
        if (!r.ok() || size > record.sources.size())
            return false;
        std::vector<std::size_t> ring(size);
        for (auto &i : ring)
            i = r.number<std::size_t>();
        record.plan.rings.push_back(std::move(ring));
        return r.endLine();
    }
    default:
        return false;
    }
}

// Indexes that lie outside the record, or a plan that is not one the planner makes, would
// make a recovery touch the wrong files or none: every group has a member, every guard names
// a group, every ring holds two positions or more and turns at one step, and every position
// is reached once, by its own step or in its ring.
bool consistent(const RunRecord &record)
{
    const auto count = record.sources.size();
    const auto &plan = record.plan;
    if (plan.groupCount < 0 || std::size_t(plan.groupCount) > count || plan.groupOf.size() != count)
        return false;
    std::vector<char> groupUsed(std::size_t(plan.groupCount), 0);
    for (const int g : plan.groupOf) {
        if (g < 0 || g >= plan.groupCount)
            return false;
        groupUsed[std::size_t(g)] = 1;
    }
    if (std::find(groupUsed.begin(), groupUsed.end(), 0) != groupUsed.end())
        return false;
    std::vector<char> reached(count, 0), turned(plan.rings.size(), 0);
    const auto reach = [&](std::size_t i) { return i < count && !std::exchange(reached[i], 1); };
    for (const auto &step : plan.steps) {
        if (step.guard != NoGuard && (step.guard < 0 || step.guard >= plan.groupCount))
            return false;
        if (step.kind != RunStepKind::Ring) {
            if (!reach(step.index))
                return false;
            continue;
        }
        if (step.index >= plan.rings.size() || std::exchange(turned[step.index], 1))
            return false;
        const auto &ring = plan.rings[step.index];
        if (ring.size() < 2 || !std::all_of(ring.begin(), ring.end(), reach))
            return false;
    }
    if (std::find(reached.begin(), reached.end(), 0) != reached.end() ||
        std::find(turned.begin(), turned.end(), 0) != turned.end())
        return false;
    std::vector<char> hasUnrelated(count, 0);
    for (const auto &u : record.unrelated) {
        if (u.position >= count || std::exchange(hasUnrelated[u.position], 1))
            return false;
    }
    return true;
}

// About what the body takes, so that its buffer is reserved once: the numbers of a line
// rarely take more than a few dozen digits.
std::size_t bodySizeEstimate(const RunRecord &record)
{
    std::size_t size = 256 + record.destFolder.size() + record.plan.steps.size() * 16;
    for (std::size_t i = 0; i < record.sources.size(); ++i)
        size += 64 + baseName(record.sources[i]).size();
    for (const auto &folder : record.folders)
        size += 96 + folder.path.size();
    for (const auto &u : record.unrelated)
        size += 128 + u.entry.infoPath.size() + u.entry.filePath.size();
    for (const auto &ring : record.plan.rings)
        size += 24 + ring.size() * 8;
    return size;
}

void encodeBody(const RunRecord &record, std::string &out)
{
    RecordWriter w(out);
    w.tag('i').bytes(record.runId).number(int(record.deleteSource));
    w.number(record.plan.groupCount).end();
    w.tag('g').rule(record.rule).bytes(record.destFolder).end();
    encodePositions(record, out);
    for (const auto &u : record.unrelated) {
        w.tag('u').number(u.position).identity(u.identity).number(u.error);
        w.bytes(u.entry.infoPath).bytes(u.entry.filePath).end();
    }
    encodeSteps(record.plan.steps, out);
    for (const auto &ring : record.plan.rings) {
        w.tag('r').number(ring.size());
        for (const auto i : ring)
            w.number(i);
        w.end();
    }
    out += trailer;
}

} // namespace

std::string EncodeRunRecordBody(const RunRecord &record)
{
    return EncodeBody(bodySizeEstimate(record), [&](std::string &out) { encodeBody(record, out); });
}

namespace {

bool decodeBody(std::string_view body, RunRecord &record, bool earlier)
{
    record = {};
    Decoding d;
    d.earlier = earlier;
    d.lineRoom = body.size() / 16; // "p 0 0 0: 0 0 0 0 0\n" is the shortest
    return ReadRecordLines(
               body, trailer,
               [&](RecordReader &r) {
                   record.runId = r.bytes();
                   record.deleteSource = r.number<int>() != 0;
                   record.plan.groupCount = r.number<int>();
               },
               [&](RecordReader &r, char tag) { return decodeLine(r, tag, record, d); }) &&
           consistent(record);
}

} // namespace

std::string EncodeRunRecord(const RunRecord &record)
{
    return EncodeSealed(header, RunRecordVersion, bodySizeEstimate(record),
                        [&](std::string &text) { encodeBody(record, text); });
}

std::string SealRunRecord(std::string_view body)
{
    return SealText(header, RunRecordVersion, body);
}

// A journal that a run of the earlier version left when it was cut off is finished as well.
bool DecodeRunRecord(std::string_view text, RunRecord &record)
{
    if (OpenSealedText(text, header, {RunRecordVersion, 2},
                       [&record](std::string_view body, int version) {
                           return decodeBody(body, record, version == 2);
                       }))
        return true;
    record = {};
    return false;
}

std::string RunTempPath(const RunRecord &record, std::size_t position)
{
    return RunHiddenPath(record.targets[position], record.runId, std::to_string(position));
}

std::function<std::string()> RunTempName(const RunRecord &record, std::size_t position)
{
    return [&record, position] { return RunTempPath(record, position); };
}

std::string RunAsidePath(const RunRecord &record, std::size_t ring)
{
    const auto first = record.plan.rings[ring].front();
    std::string tag = "r";
    tag += std::to_string(ring);
    return RunHiddenPath(record.sources[first], record.runId, tag);
}
