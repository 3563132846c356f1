// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderNames.h"

#include "controls/MaskMatcher.h"
#include "controls/NameOrder.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

bool plainAscii(std::string_view name)
{
    unsigned char seen = 0;
    for (const char c : name)
        seen |= static_cast<unsigned char>(c);
    return (seen & 0x80) == 0;
}

// Orders kept per listing: the window's one, and room for another list's.
constexpr std::size_t KeptOrders = 2;

} // namespace

FolderNames::FolderNames(const std::vector<FolderEntry> &entries)
{
    std::size_t bytes = 0;
    for (const FolderEntry &entry : entries)
        bytes += entry.name.size();
    reserve(entries.size(), bytes);
    for (const FolderEntry &entry : entries)
        add(entry.name, entry.kind);
}

FolderNames::~FolderNames() = default;

void FolderNames::reserve(std::size_t entries, std::size_t bytes)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(entries);
    m_flags.reserve(entries);
}

void FolderNames::add(std::string_view name, EntryKind kind)
{
    if (m_bytes.size() + name.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("folder listing too long");
    m_bytes.append(name);
    m_ends.push_back(std::uint32_t(m_bytes.size()));
    m_flags.push_back(std::uint8_t((kind == EntryKind::Folder ? FolderFlag : 0) |
                                   (plainAscii(name) ? AsciiFlag : 0)));
    m_files += kind == EntryKind::File;
}

bool FolderNames::sameEntries(const FolderNames &other) const
{
    return m_flags == other.m_flags && m_ends == other.m_ends && m_bytes == other.m_bytes;
}

bool FolderNames::knowsFilesInOrder(const NameOrder &order) const
{
    return std::any_of(m_orders.begin(), m_orders.end(),
                       [&](const auto &kept) { return kept.first == order.serial(); });
}

std::shared_ptr<const std::vector<std::uint32_t>> FolderNames::filesInOrder(NameOrder &order) const
{
    for (const auto &[serial, files] : m_orders) {
        if (serial == order.serial())
            return files;
    }
    std::vector<std::uint32_t> files;
    std::vector<std::string_view> names;
    files.reserve(m_files);
    names.reserve(m_files);
    for (std::uint32_t i = 0; i < size(); ++i) {
        if (kind(i) == EntryKind::File) {
            files.push_back(i);
            names.push_back(name(i));
        }
    }
    const std::vector<std::uint32_t> from = order.order(names);
    names = {};
    auto ordered = std::make_shared<std::vector<std::uint32_t>>(from.size());
    for (std::size_t place = 0; place < from.size(); ++place)
        (*ordered)[place] = files[from[place]];
    if (m_orders.size() == KeptOrders)
        m_orders.erase(m_orders.begin());
    m_orders.emplace_back(order.serial(), ordered);
    return ordered;
}

std::vector<std::string> FolderNames::foldersInOrder(NameOrder &order) const
{
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < size(); ++i) {
        if (kind(i) == EntryKind::Folder)
            folders.emplace_back(name(i));
    }
    order.sort(folders);
    return folders;
}

std::u32string_view FolderNames::foldedText(std::size_t i) const
{
    if (m_foldedEnds.size() != size()) {
        m_foldedEnds.reserve(size());
        for (std::size_t e = 0; e < size(); ++e) {
            if (!isAscii(e))
                m_folded += MaskMatcher::foldedText(name(e));
            m_foldedEnds.push_back(std::uint32_t(m_folded.size()));
        }
    }
    const std::uint32_t start = i == 0 ? 0 : m_foldedEnds[i - 1];
    return std::u32string_view(m_folded.data() + start, m_foldedEnds[i] - start);
}

std::shared_ptr<const FolderNames> FolderNames::share(const std::string &folder,
                                                      std::shared_ptr<const FolderNames> fresh)
{
    static std::map<std::string, std::weak_ptr<const FolderNames>> shown;
    std::erase_if(shown, [](const auto &entry) { return entry.second.expired(); });
    std::weak_ptr<const FolderNames> &held = shown[folder];
    if (const std::shared_ptr<const FolderNames> current = held.lock()) {
        if (current == fresh || current->sameEntries(*fresh))
            return current;
    }
    held = fresh;
    return fresh;
}
