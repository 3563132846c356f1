// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderNames.h"

#include "controls/MaskMatcher.h"
#include "controls/NameOrder.h"

#include <algorithm>
#include <bit>
#include <functional>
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
// New files put one by one among those a replaced listing held: at most this many, or this
// share of the files.
constexpr std::size_t FewestPlacedOneByOne = 2048;
constexpr std::size_t PlacedOneByOne = 8;
// How far apart, in entries, two listings of a folder may be at one place and still be walked in
// step.
constexpr int AlignmentWindow = 16;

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

const FolderNames::FileOrder *FolderNames::keptOrder(const NameOrder &order) const
{
    for (const auto &[serial, files] : m_orders) {
        if (serial == order.serial())
            return &files;
    }
    return nullptr;
}

bool FolderNames::knowsFilesInOrder(const NameOrder &order) const
{
    return keptOrder(order) != nullptr;
}

FolderNames::FileOrder FolderNames::keep(const NameOrder &order,
                                         std::vector<std::uint32_t> files) const
{
    if (m_orders.size() == KeptOrders)
        m_orders.erase(m_orders.begin());
    auto kept = std::make_shared<const std::vector<std::uint32_t>>(std::move(files));
    m_orders.emplace_back(order.serial(), kept);
    m_predecessor.reset();
    return kept;
}

std::vector<std::uint32_t> FolderNames::files() const
{
    std::vector<std::uint32_t> files;
    files.reserve(m_files);
    for (std::uint32_t i = 0; i < size(); ++i) {
        if (kind(i) == EntryKind::File)
            files.push_back(i);
    }
    return files;
}

std::vector<std::string_view> FolderNames::fileNames(const std::vector<std::uint32_t> &files) const
{
    std::vector<std::string_view> names;
    names.reserve(files.size());
    for (const std::uint32_t i : files)
        names.push_back(name(i));
    return names;
}

std::vector<std::uint32_t> FolderNames::sortedWhole(NameOrder &order) const
{
    std::vector<std::uint32_t> files = this->files();
    const std::vector<std::uint32_t> from = order.orderWithoutKeeping(fileNames(files));
    std::vector<std::uint32_t> sorted;
    sorted.reserve(from.size());
    for (const std::uint32_t index : from)
        sorted.push_back(files[index]);
    return sorted;
}

// This listing's files that the replaced one held, in its order (found by name through a
// table of its files' places), and the others.
// Each entry's entry of the same name and kind in the replaced listing, found by walking both
// in step: readdir gives a folder that changed a little in nearly the same order, so the few
// names that came or went are stepped over. Nothing when the two part ways too often for that.
std::optional<std::vector<std::uint32_t>> FolderNames::alignedWithPredecessor() const
{
    const FolderNames &old = *m_predecessor;
    const auto same = [&](std::size_t now, std::size_t was) {
        return m_flags[now] == old.m_flags[was] && name(now) == old.name(was);
    };
    // The nearest entries of the two, a and b past i and j, that are the same again.
    const auto resume = [&](std::size_t i, std::size_t j) -> std::optional<std::pair<int, int>> {
        for (int passed = 1; passed <= 2 * AlignmentWindow; ++passed) {
            for (int a = std::max(0, passed - AlignmentWindow);
                 a <= std::min(passed, AlignmentWindow); ++a) {
                const std::size_t now = i + std::size_t(a), was = j + std::size_t(passed - a);
                if (now < size() && was < old.size() && same(now, was))
                    return std::pair(a, passed - a);
            }
        }
        return std::nullopt;
    };
    std::vector<std::uint32_t> before(size(), NoEntry);
    std::size_t i = 0, j = 0, passed = 0;
    while (i < size() && j < old.size()) {
        if (same(i, j)) {
            before[i++] = std::uint32_t(j++);
            continue;
        }
        const auto step = resume(i, j);
        if (!step || (passed += std::size_t(step->first + step->second)) > FewestPlacedOneByOne)
            return std::nullopt;
        i += std::size_t(step->first);
        j += std::size_t(step->second);
    }
    return before;
}

// Each file's entry of the same name in the replaced listing, looked up by name.
std::vector<std::uint32_t>
FolderNames::hashedWithPredecessor(const std::vector<std::uint32_t> &oldFiles) const
{
    const FolderNames &old = *m_predecessor;
    // Open addressing: place + 1, 0 for a free slot.
    std::vector<std::uint32_t> table(
        std::max<std::size_t>(1024, std::bit_ceil(2 * oldFiles.size())));
    const std::size_t mask = table.size() - 1;
    const auto hashOf = [](std::string_view name) { return std::hash<std::string_view>{}(name); };
    for (std::uint32_t place = 0; place < oldFiles.size(); ++place) {
        std::size_t slot = hashOf(old.name(oldFiles[place])) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = place + 1;
    }
    std::vector<std::uint32_t> before(size(), NoEntry);
    for (std::uint32_t i = 0; i < size(); ++i) {
        if (kind(i) != EntryKind::File)
            continue;
        const std::string_view file = name(i);
        std::size_t slot = hashOf(file) & mask;
        while (table[slot] != 0 && old.name(oldFiles[table[slot] - 1]) != file)
            slot = (slot + 1) & mask;
        if (table[slot] != 0)
            before[i] = oldFiles[table[slot] - 1];
    }
    return before;
}

FolderNames::Split FolderNames::splitByPredecessor(const std::vector<std::uint32_t> &oldFiles) const
{
    std::optional<std::vector<std::uint32_t>> aligned = alignedWithPredecessor();
    const std::vector<std::uint32_t> before =
        aligned ? std::move(*aligned) : hashedWithPredecessor(oldFiles);
    std::vector<std::uint32_t> placeOf(m_predecessor->size(), NoEntry);
    for (std::uint32_t place = 0; place < oldFiles.size(); ++place)
        placeOf[oldFiles[place]] = place;
    std::vector<std::uint32_t> byPlace(oldFiles.size(), NoEntry);
    Split split;
    split.before.assign(size(), NoEntry);
    for (std::uint32_t i = 0; i < size(); ++i) {
        if (kind(i) != EntryKind::File)
            continue;
        if (before[i] != NoEntry && placeOf[before[i]] != NoEntry) {
            byPlace[placeOf[before[i]]] = i;
            split.before[i] = before[i];
        } else {
            split.added.push_back(i);
        }
    }
    split.kept.reserve(m_files - split.added.size());
    for (const std::uint32_t i : byPlace) {
        if (i != NoEntry)
            split.kept.push_back(i);
    }
    return split;
}

// The listing this one replaced, when it was sorted and most of its files are still here: its
// files keep their places, and the new ones, sorted among themselves, are put among them one by
// one.
std::optional<std::vector<std::uint32_t>> FolderNames::sortedFromPredecessor(NameOrder &order) const
{
    const FileOrder *known = m_predecessor ? m_predecessor->keptOrder(order) : nullptr;
    if (!known)
        return std::nullopt;
    const Split split = splitByPredecessor(**known);
    if (split.added.size() > std::max(FewestPlacedOneByOne, m_files / PlacedOneByOne)) {
        m_predecessor.reset();
        return std::nullopt;
    }
    // The text masks compare names by, for a listing read with one before: taken over for the
    // files it held.
    if (m_foldedEnds.empty() && m_predecessor->m_foldedEnds.size() == m_predecessor->size())
        makeFoldedText(&split.before);
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return order.before(name(a), name(b));
    };
    std::vector<std::uint32_t> sorted;
    sorted.reserve(m_files);
    auto from = split.kept.begin();
    for (const std::uint32_t index : order.orderWithoutKeeping(fileNames(split.added))) {
        const std::uint32_t file = split.added[index];
        const auto at = std::upper_bound(from, split.kept.end(), file, before);
        sorted.insert(sorted.end(), from, at);
        sorted.push_back(file);
        from = at;
    }
    sorted.insert(sorted.end(), from, split.kept.end());
    return sorted;
}

FolderNames::FileOrder FolderNames::filesInOrder(NameOrder &order) const
{
    if (const FileOrder *kept = keptOrder(order))
        return *kept;
    if (auto files = sortedFromPredecessor(order))
        return keep(order, std::move(*files));
    return keep(order, sortedWhole(order));
}

FolderNames::FileOrder FolderNames::filesInOrderIfQuick(NameOrder &order) const
{
    if (const FileOrder *kept = keptOrder(order))
        return *kept;
    if (auto files = sortedFromPredecessor(order))
        return keep(order, std::move(*files));
    return nullptr;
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
    if (m_foldedEnds.size() != size())
        makeFoldedText(nullptr);
    const std::uint32_t start = i == 0 ? 0 : m_foldedEnds[i - 1];
    return std::u32string_view(m_folded.data() + start, m_foldedEnds[i] - start);
}

// Every name that is not plain ASCII folded, or its text copied from the predecessor's entry
// given in before.
void FolderNames::makeFoldedText(const std::vector<std::uint32_t> *before) const
{
    m_folded.clear();
    m_foldedEnds.clear();
    m_foldedEnds.reserve(size());
    for (std::size_t e = 0; e < size(); ++e) {
        if (!isAscii(e)) {
            if (before && (*before)[e] != NoEntry)
                m_folded += m_predecessor->foldedText((*before)[e]);
            else
                m_folded += MaskMatcher::foldedText(name(e));
        }
        m_foldedEnds.push_back(std::uint32_t(m_folded.size()));
    }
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
        // A replaced listing never sorted itself helps no better than its own predecessor.
        fresh->m_predecessor = current->m_orders.empty() ? current->m_predecessor : current;
    }
    held = fresh;
    return fresh;
}
