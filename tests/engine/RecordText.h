// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/journal/RunRecord.h"

#include <string>
#include <string_view>

// A record's text with from changed to to in both copies, sealed again (by seal, a journal's
// by default) so that the checksums match: the change a person's edit or a faulty program
// would make. Changes the copies' header line where from lies there. Empty when from is not
// in the text.
inline std::string ChangeBothCopies(const std::string &text, std::string_view from,
                                    std::string_view to,
                                    std::string (*seal)(std::string_view) = SealRunRecord)
{
    const auto headerEnd = text.find('\n');
    if (text.find(from) < headerEnd) {
        std::string changed = text;
        for (auto at = changed.find(from); at != std::string::npos; at = changed.find(from, at + 1))
            changed.replace(at, from.size(), to);
        return changed;
    }
    std::string body = text.substr(headerEnd + 1, text.size() / 2 - headerEnd - 1);
    const auto at = body.find(from);
    if (at == std::string::npos)
        return {};
    body.replace(at, from.size(), to);
    return seal(body);
}
