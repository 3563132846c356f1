// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trash/TrashInfo.h"

#include <cstdio>

namespace {

// A folder entry holds at most 255 bytes, and the info file adds its suffix to the name.
constexpr std::size_t maxEntryName = 255 - TrashInfoSuffix.size();
// Longer tails after the last dot are not kept apart as an extension.
constexpr std::size_t maxExtension = 16;

// Every trailing slash goes, so "/" becomes empty; the caller then adds one back, which gives the
// root the prefix "/".
std::string withoutTrailingSlashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

// Bytes from 0x80 up are never unreserved, so each byte of a UTF-8 sequence is escaped on its own.
bool isUnreserved(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-_.!~*'()").find(char(c)) != std::string_view::npos;
}

std::string_view extensionOf(std::string_view name)
{
    const auto dot = name.rfind('.');
    // A leading dot (".bashrc") or a final dot gives no extension; otherwise the extension keeps
    // its dot, as in ".jpg".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return {};
    const auto extension = name.substr(dot);
    // A tail longer than 16 bytes, dot included, counts as part of the stem.
    return extension.size() <= maxExtension ? extension : std::string_view{};
}

// At most limit bytes of text, never ending inside a UTF-8 sequence.
std::string_view cutTo(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t cut = limit;
    // text[cut] is the first byte dropped; while it is a continuation byte, the cut backs up to
    // its sequence's start. "abé" (61 62 C3 A9) cut to 3 gives "ab".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string tagFor(unsigned attempt, std::uint64_t noise)
{
    char tag[24];
    // Attempts 1 to 15 give ".2" to ".16"; from attempt 16 on, 16 hex digits of noise, well within
    // the 24-byte buffer.
    if (attempt < TrashNumberedAttempts)
        std::snprintf(tag, sizeof tag, ".%u", attempt + 1);
    else
        std::snprintf(tag, sizeof tag, ".%016llx", static_cast<unsigned long long>(noise));
    return tag;
}

} // namespace

std::string PercentEncodePath(std::string_view path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '/' || isUnreserved(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

std::string TrashDeletionDate(const std::tm &local)
{
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string TrashOriginalLocation(std::string_view absolutePath, std::string_view topdir)
{
    if (topdir.empty())
        return std::string(absolutePath);
    const std::string prefix = withoutTrailingSlashes(topdir) + "/";
    // The strict size test keeps a path equal to the prefix absolute; topdir "/mnt/usb" with
    // "/mnt/usb/a/b" gives "a/b".
    if (absolutePath.size() > prefix.size() && absolutePath.starts_with(prefix))
        return std::string(absolutePath.substr(prefix.size()));
    return std::string(absolutePath);
}

std::string TrashInfoText(std::string_view originalLocation, const std::tm &deletedLocal)
{
    return "[Trash Info]\nPath=" + PercentEncodePath(originalLocation) +
           "\nDeletionDate=" + TrashDeletionDate(deletedLocal) + "\n";
}

std::string TrashEntryName(std::string_view originalName, unsigned attempt, std::uint64_t noise)
{
    const auto extension = extensionOf(originalName);
    const auto stem = originalName.substr(0, originalName.size() - extension.size());
    const std::string tag = attempt == 0 ? std::string() : tagFor(attempt, noise);
    // Attempt 0 keeps the name whole when it fits; a longer one is cut below with no tag.
    if (attempt == 0 && originalName.size() <= maxEntryName)
        return std::string(originalName);
    // The limit is 245 bytes; with ".2" and ".jpg" the stem keeps at most 239. Tag and extension
    // together stay under 34 bytes, so the subtraction never goes below zero.
    std::string name(cutTo(stem, maxEntryName - tag.size() - extension.size()));
    name += tag;
    name += extension;
    return name;
}
