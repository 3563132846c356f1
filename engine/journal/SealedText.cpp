// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/SealedText.h"

#include <algorithm>

namespace {

// FNV-1a: enough to tell a damaged copy from an intact one.
std::uint64_t checksum(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// One copy: the header, the body's length and checksum, then the body. A copy whose header
// or body is damaged is passed over.
bool openCopy(std::string_view text, std::string_view magic, int version,
              const std::function<bool(std::string_view body)> &read)
{
    RecordReader r(text.substr(magic.size()));
    const auto copyVersion = r.number<int>();
    const auto length = r.number<std::size_t>();
    const auto sum = r.number<std::uint64_t>();
    if (!r.endLine() || copyVersion != version)
        return false;
    const auto at = text.size() - r.rest().size();
    if (length > text.size() - at)
        return false;
    const auto body = text.substr(at, length);
    return checksum(body) == sum && read(body);
}

} // namespace

std::size_t SealedHeaderRoom(std::string_view magic)
{
    // The version, the length and the checksum, each after a space, and the newline.
    return magic.size() + 3 * 21 + 1;
}

std::string SealText(std::string_view magic, int version, std::string_view body)
{
    std::string out;
    out.reserve(2 * (SealedHeaderRoom(magic) + body.size()));
    out = body;
    SealTextInPlace(out, magic, version);
    return out;
}

void SealTextInPlace(std::string &text, std::string_view magic, int version)
{
    const auto bodySize = text.size();
    std::string header(magic);
    RecordWriter(header).number(version).number(bodySize).number(checksum(text)).end();
    text.reserve(2 * (header.size() + bodySize));
    text.insert(0, header);
    text += header;
    text.append(text, header.size(), bodySize);
}

bool OpenSealedText(std::string_view text, std::string_view magic, int version,
                    const std::function<bool(std::string_view body)> &read)
{
    // Two copies are written; a few more headers (a name may hold the word) are looked at,
    // but not so many that a forged text could keep the start busy checksumming.
    constexpr int maxCopies = 8;
    int tried = 0;
    for (auto at = text.find(magic); at != std::string_view::npos && tried < maxCopies;
         at = text.find(magic, at + 1), ++tried) {
        if (openCopy(text.substr(at), magic, version, read))
            return true;
    }
    return false;
}

bool OpenSealedText(std::string_view text, std::string_view magic,
                    std::initializer_list<int> versions,
                    const std::function<bool(std::string_view body, int version)> &read)
{
    return std::any_of(versions.begin(), versions.end(), [&](int version) {
        return OpenSealedText(text, magic, version,
                              [&](std::string_view body) { return read(body, version); });
    });
}
