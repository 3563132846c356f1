// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunRecord.h"

#include "core/Path.h"
#include "engine/TempName.h"

#include <charconv>
#include <unordered_map>

namespace {

// DecodeRunRecord rejects text that does not start with this, then strips it, so the version
// number written right after it reads as the first field, with its leading space.
constexpr std::string_view header = "QUILLORY-RUN";
// A record cut short by a partial write lacks this ending and fails to decode, rather than reading
// as a shorter plan.
constexpr std::string_view trailer = "end\n";

// decodeLine rebuilds each path as folder followed by name, so a round trip relies on these two
// parts joining back into the path.
std::pair<std::string_view, std::string_view> splitPath(std::string_view path)
{
    return {folderPrefix(path), baseName(path)};
}

class Writer
{
public:
    explicit Writer(std::string &out) : m_out(out) {}

    Writer &tag(char c)
    {
        m_out += c;
        return *this;
    }
    // Each number is preceded by one space; 24 chars hold any 64-bit integer in decimal with its
    // sign, so 42 appends " 42".
    template <typename Number> Writer &number(Number value)
    {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_out += ' ';
        m_out.append(buffer, end);
        return *this;
    }
    // A length prefix lets the text hold spaces, colons or newlines without quoting: "a b" appends
    // " 3:a b".
    Writer &bytes(std::string_view text)
    {
        number(text.size());
        m_out += ':';
        m_out += text;
        return *this;
    }
    // The four fields' order must match Reader::identity, which reads them back by position only.
    Writer &identity(const FileIdentity &id)
    {
        return number(id.device).number(id.inode).number(id.size).number(id.mtimeNs);
    }
    void end() { m_out += '\n'; }

private:
    std::string &m_out;
};

class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_text.size(); }
    // At the end of the text this returns 0 and marks the reader failed, so a caller switching on
    // the tag falls into its default.
    char tag()
    {
        if (atEnd()) {
            m_ok = false;
            return 0;
        }
        return m_text[m_at++];
    }
    // A failed parse marks the reader failed and leaves the value zero; since expect refuses once
    // failed, every later read also yields zero without moving.
    template <typename Number> Number number()
    {
        Number value{};
        if (!expect(' '))
            return value;
        const auto *begin = m_text.data() + m_at;
        const auto result = std::from_chars(begin, m_text.data() + m_text.size(), value);
        if (result.ec != std::errc{})
            m_ok = false;
        m_at += std::size_t(result.ptr - begin);
        return value;
    }
    // Comparing size with the remaining length, rather than adding size to m_at, keeps a huge
    // recorded size from wrapping around.
    std::string_view bytes()
    {
        const auto size = number<std::size_t>();
        if (!expect(':') || size > m_text.size() - m_at) {
            m_ok = false;
            return {};
        }
        const auto text = m_text.substr(m_at, size);
        m_at += size;
        return text;
    }
    FileIdentity identity()
    {
        FileIdentity id;
        id.device = number<std::uint64_t>();
        id.inode = number<std::uint64_t>();
        id.size = number<std::int64_t>();
        id.mtimeNs = number<std::int64_t>();
        return id;
    }
    bool endLine() { return expect('\n'); }
    // Failure is sticky: once m_ok is false, every expect returns false, so one check of ok()
    // after a run of reads covers all of them.
    bool expect(char c)
    {
        if (!m_ok || atEnd() || m_text[m_at] != c)
            return m_ok = false;
        ++m_at;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// Folders get numbers in the order they first appear; runs use one or two.
class FolderTable
{
public:
    // The first time a folder is seen, its 'f' line is written, so it always lands before the
    // first 'p' line that uses its number. m_last skips the hash lookup when the same folder comes
    // twice in a row; the size check covers the empty table, where m_last is 0.
    std::size_t numberOf(std::string_view folder, std::string &out)
    {
        if (m_last < m_folders.size() && m_folders[m_last] == folder)
            return m_last;
        const auto [it, added] = m_numbers.try_emplace(std::string(folder), m_folders.size());
        if (added) {
            m_folders.emplace_back(folder);
            Writer(out).tag('f').bytes(folder).end();
        }
        return m_last = it->second;
    }

private:
    std::vector<std::string> m_folders;
    std::unordered_map<std::string, std::size_t> m_numbers;
    std::size_t m_last = 0;
};

// A 'p' line is source folder number, source name, target folder number, target name, group and
// source identity. Two positions in folders "/a/" and "/b/" first emit 'f' lines numbered 0 and 1.
void encodePositions(const RunRecord &record, std::string &out)
{
    FolderTable folders;
    Writer w(out);
    for (std::size_t i = 0; i < record.sources.size(); ++i) {
        const auto [sourceFolder, sourceName] = splitPath(record.sources[i]);
        const auto [targetFolder, targetName] = splitPath(record.targets[i]);
        const auto s = folders.numberOf(sourceFolder, out);
        const auto t = folders.numberOf(targetFolder, out);
        w.tag('p').number(s).bytes(sourceName).number(t).bytes(targetName);
        w.number(record.plan.groupOf[i]).identity(record.sourceIds[i]).end();
    }
}

// Folder numbers are checked against the folders read so far, which holds because encoding writes
// each 'f' line before its first use.
bool decodeLine(Reader &r, char tag, RunRecord &record, std::vector<std::string> &folders)
{
    switch (tag) {
    case 'f':
        folders.emplace_back(r.bytes());
        return r.endLine();
    case 'p': {
        const auto s = r.number<std::size_t>();
        const auto sourceName = r.bytes();
        const auto t = r.number<std::size_t>();
        const auto targetName = r.bytes();
        if (!r.ok() || s >= folders.size() || t >= folders.size())
            return false;
        record.sources.push_back(folders[s] + std::string(sourceName));
        record.targets.push_back(folders[t] + std::string(targetName));
        // A bad group or identity is caught by endLine, which fails once the reader has failed.
        record.plan.groupOf.push_back(r.number<int>());
        record.sourceIds.push_back(r.identity());
        return r.endLine();
    }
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
        // The range check comes before the cast, so no out-of-range value becomes a RunStepKind.
        if (kind < 0 || kind > int(RunStepKind::Ring))
            return false;
        record.plan.steps.push_back({RunStepKind(kind), index, guard});
        return r.endLine();
    }
    case 'r': {
        // Bounding the count by the positions already read keeps a corrupt size from allocating a
        // huge vector; rings are written after positions, so sources is complete here.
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

// Indexes that lie outside the record would make a recovery touch the wrong files.
bool consistent(const RunRecord &record)
{
    const auto count = record.sources.size();
    for (const auto &step : record.plan.steps) {
        const auto limit = step.kind == RunStepKind::Ring ? record.plan.rings.size() : count;
        if (step.index >= limit)
            return false;
    }
    for (const auto &ring : record.plan.rings) {
        for (const auto i : ring) {
            if (i >= count)
                return false;
        }
    }
    for (const auto &u : record.unrelated) {
        if (u.position >= count)
            return false;
    }
    // Each group number must lie in the group count read from the 'i' line.
    for (const int g : record.plan.groupOf) {
        if (g < 0 || g >= record.plan.groupCount)
            return false;
    }
    return true;
}

} // namespace

std::string EncodeRunRecord(const RunRecord &record)
{
    std::string out;
    // The sizes only estimate the output so that appending rarely reallocates; the string still
    // grows if they fall short.
    std::size_t size = 64 + record.plan.steps.size() * 16;
    for (std::size_t i = 0; i < record.sources.size(); ++i)
        size += 80 + record.sources[i].size() + record.targets[i].size();
    out.reserve(size);
    out += header;
    Writer w(out);
    w.number(RunRecordVersion).end();
    w.tag('i').bytes(record.runId).number(int(record.deleteSource));
    w.number(record.plan.groupCount).end();
    encodePositions(record, out);
    for (const auto &u : record.unrelated) {
        w.tag('u').number(u.position).identity(u.identity).number(u.error);
        w.bytes(u.entry.infoPath).bytes(u.entry.filePath).end();
    }
    for (const auto &step : record.plan.steps)
        w.tag('s').number(int(step.kind)).number(step.index).number(step.guard).end();
    for (const auto &ring : record.plan.rings) {
        w.tag('r').number(ring.size());
        for (const auto i : ring)
            w.number(i);
        w.end();
    }
    out += trailer;
    return out;
}

bool DecodeRunRecord(std::string_view text, RunRecord &record)
{
    if (!text.starts_with(header) || !text.ends_with(trailer))
        return false;
    // The reader sees only the text between header and trailer; the last line's own newline lies
    // before the trailer, so endLine still finds it.
    Reader r(text.substr(header.size(), text.size() - header.size() - trailer.size()));
    // Clearing first keeps fields from an earlier decode from surviving; on failure the record may
    // hold a partial decode.
    record = {};
    if (r.number<int>() != RunRecordVersion || !r.endLine() || r.tag() != 'i')
        return false;
    record.runId = r.bytes();
    record.deleteSource = r.number<int>() != 0;
    record.plan.groupCount = r.number<int>();
    if (!r.endLine())
        return false;
    std::vector<std::string> folders;
    // Lines may come in any order the tags allow, but a 'p' line needs its 'f' lines before it and
    // a 'r' line needs its positions before it.
    while (r.ok() && !r.atEnd()) {
        if (!decodeLine(r, r.tag(), record, folders))
            return false;
    }
    // Parsing can succeed with indexes that point past the record, so the final check rejects
    // those.
    return r.ok() && consistent(record);
}

// The position number as the tag keeps the temporaries of different positions in one run apart.
std::string RunTempPath(const RunRecord &record, std::size_t position)
{
    return RunHiddenPath(record.targets[position], record.runId, std::to_string(position));
}

// The tag "r" plus the ring index, for example "r2", cannot equal a position's tag, which is
// digits only.
std::string RunAsidePath(const RunRecord &record, std::size_t ring)
{
    const auto first = record.plan.rings[ring].front();
    std::string tag = "r";
    tag += std::to_string(ring);
    return RunHiddenPath(record.sources[first], record.runId, tag);
}
