// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/plan/NameRule.h"
#include "engine/system/FileIdentity.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// The fields of a record's lines: a tag, numbers and byte strings, each after a space. A byte
// string is its length, ":" and its bytes, so that names of any bytes pass unchanged.
// A line is made in a buffer of the writer's own and added to the text whole: a record of a
// hundred thousand lines grows its text once a line, not once a field.
class RecordWriter
{
public:
    explicit RecordWriter(std::string &out) : m_out(out) {}
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;
    ~RecordWriter() { flush(); }

    RecordWriter &tag(char c)
    {
        room(1);
        m_line[m_used++] = c;
        return *this;
    }
    template <typename Number> RecordWriter &number(Number value)
    {
        room(maxNumber + 1);
        m_line[m_used++] = ' ';
        m_used =
            std::size_t(std::to_chars(m_line + m_used, m_line + sizeof m_line, value).ptr - m_line);
        return *this;
    }
    RecordWriter &bytes(std::string_view text)
    {
        number(text.size());
        tag(':');
        if (text.size() > sizeof m_line - m_used) {
            flush();
            m_out += text;
        } else {
            std::copy(text.begin(), text.end(), m_line + m_used);
            m_used += text.size();
        }
        return *this;
    }
    // A name as the count of leading bytes it shares with the name before, and the rest: names
    // of one folder, listed in order, share most of theirs.
    RecordWriter &frontCoded(std::string_view name, std::string_view before)
    {
        const auto shared =
            std::mismatch(name.begin(), name.end(), before.begin(), before.end()).first -
            name.begin();
        return number(std::size_t(shared)).bytes(name.substr(std::size_t(shared)));
    }
    // A number as its signed step from the one before, wrapping as unsigned numbers do: inodes
    // given out in turn take a digit or two.
    RecordWriter &step(std::uint64_t value, std::uint64_t before)
    {
        return number(std::int64_t(value - before));
    }
    RecordWriter &identity(const FileIdentity &id)
    {
        return number(id.device).number(id.inode).number(id.size).number(id.mtimeNs);
    }
    RecordWriter &volume(const FolderVolume &volume)
    {
        return number(volume.device).number(volume.fsid).number(volume.inode);
    }
    RecordWriter &rule(const TNameRule &rule)
    {
        bytes(rule.Prefix).number(rule.Start).number(rule.Count);
        return number(int(rule.ExtensionKind)).bytes(rule.CustomExt);
    }
    void end()
    {
        tag('\n');
        flush();
    }

private:
    static constexpr std::size_t maxNumber = 20; // digits of the widest 64-bit number, or a sign

    void room(std::size_t size)
    {
        if (size > sizeof m_line - m_used)
            flush();
    }
    void flush()
    {
        m_out.append(m_line, m_used);
        m_used = 0;
    }

    std::string &m_out;
    char m_line[256];
    std::size_t m_used = 0;
};

// Reads what RecordWriter wrote; a field out of place makes ok() false for good.
class RecordReader
{
public:
    explicit RecordReader(std::string_view text) : m_text(text) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_text.size(); }
    char tag()
    {
        if (atEnd()) {
            m_ok = false;
            return 0;
        }
        return m_text[m_at++];
    }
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
    // What RecordWriter::frontCoded wrote, read over name, which holds the name before. A
    // count past that name's length is out of place.
    void frontCoded(std::string &name)
    {
        const auto shared = number<std::size_t>();
        const auto rest = bytes();
        if (!m_ok || shared > name.size()) {
            m_ok = false;
            return;
        }
        name.resize(shared);
        name += rest;
    }
    std::uint64_t step(std::uint64_t before)
    {
        return before + std::uint64_t(number<std::int64_t>());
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
    FolderVolume volume()
    {
        FolderVolume volume;
        volume.device = number<std::uint64_t>();
        volume.fsid = number<std::uint64_t>();
        volume.inode = number<std::uint64_t>();
        return volume;
    }
    // False for an extension kind that the rule has not.
    bool rule(TNameRule &rule)
    {
        rule.Prefix = bytes();
        rule.Start = number<std::int32_t>();
        rule.Count = number<std::int32_t>();
        const auto kind = number<int>();
        if (kind != ekSource && kind != ekCustom)
            return false;
        rule.ExtensionKind = TExtensionKind(kind);
        rule.CustomExt = bytes();
        return true;
    }
    bool endLine() { return expect('\n'); }
    std::string_view rest() const { return m_text.substr(std::min(m_at, m_text.size())); }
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

// A record's body: its first line ("i" and the run's id) read by head, then every further line
// by line(tag), to the end; false where the body lacks trailer or that first line, or a line is
// refused.
template <typename Head, typename Line>
bool ReadRecordLines(std::string_view body, std::string_view trailer, const Head &head,
                     const Line &line)
{
    if (!body.ends_with(trailer))
        return false;
    RecordReader r(body.substr(0, body.size() - trailer.size()));
    if (r.tag() != 'i')
        return false;
    head(r);
    if (!r.endLine())
        return false;
    while (r.ok() && !r.atEnd()) {
        if (!line(r, r.tag()))
            return false;
    }
    return r.ok();
}

// The body written twice, each copy under a header line "<magic> <version> <length>
// <checksum>", so that one damaged place leaves the other copy to read.
std::string SealText(std::string_view magic, int version, std::string_view body);
// The same for a body written into text, sealed in that one buffer: a text of many megabytes
// is neither copied to a second buffer nor held twice over. Room for the second copy reserved
// beforehand saves a reallocation.
void SealTextInPlace(std::string &text, std::string_view magic, int version);
// The most that one copy's header line takes beside its body.
std::size_t SealedHeaderRoom(std::string_view magic);
// A record's body alone, written by encodeBody(text) into a buffer of the size estimated.
template <typename Encode> std::string EncodeBody(std::size_t estimate, const Encode &encodeBody)
{
    std::string text;
    text.reserve(estimate);
    encodeBody(text);
    return text;
}
// A record's sealed text, its body written by encodeBody(text) once, into the buffer that
// holds both copies in the end: a journal runs to megabytes.
template <typename Encode>
std::string EncodeSealed(std::string_view magic, int version, std::size_t estimate,
                         const Encode &encodeBody)
{
    std::string text;
    text.reserve(2 * (SealedHeaderRoom(magic) + estimate));
    encodeBody(text);
    SealTextInPlace(text, magic, version);
    return text;
}
// Hands read the body of each intact copy of this magic and version in turn, until read takes
// one; false when none is taken.
bool OpenSealedText(std::string_view text, std::string_view magic, int version,
                    const std::function<bool(std::string_view body)> &read);
// The same for each of versions in turn, the newest first: a record kept by an earlier version
// is still read, by read told which version it is.
bool OpenSealedText(std::string_view text, std::string_view magic,
                    std::initializer_list<int> versions,
                    const std::function<bool(std::string_view body, int version)> &read);
