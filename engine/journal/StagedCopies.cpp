// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/journal/StagedCopies.h"

#include "engine/journal/SealedText.h"

namespace {

constexpr std::string_view header = "QUILLORY-STAGED";
constexpr int version = 1;

bool decodeBody(std::string_view body, std::size_t positions, std::vector<StagedCopy> &copies)
{
    RecordReader r(body);
    // Cleared first so a copy refused partway leaves nothing behind when the next copy is tried.
    copies.clear();
    while (!r.atEnd()) {
        StagedCopy copy;
        if (r.tag() != 's')
            return false;
        copy.position = r.number<std::size_t>();
        copy.identity = r.identity();
        // Positions must rise strictly, so 0, 2, 2 fails at the third line; an empty body gives an
        // empty list.
        if (!r.endLine() || copy.position >= positions || !copy.identity.exists() ||
            (!copies.empty() && copy.position <= copies.back().position))
            return false;
        copies.push_back(copy);
    }
    return r.ok();
}

} // namespace

std::string EncodeStagedCopies(const std::vector<StagedCopy> &copies)
{
    std::string body;
    {
        RecordWriter w(body);
        for (const auto &copy : copies)
            w.tag('s').number(copy.position).identity(copy.identity).end();
    }
    return SealText(header, version, body);
}

bool DecodeStagedCopies(std::string_view text, std::size_t positions,
                        std::vector<StagedCopy> &copies)
{
    if (OpenSealedText(text, header, version,
                       [&](std::string_view body) { return decodeBody(body, positions, copies); }))
        return true;
    // On failure the caller never sees a partly read list.
    copies.clear();
    return false;
}
