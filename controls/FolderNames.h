// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ListedFiles;
class NameOrder;

enum class EntryKind { File, Folder };

// A visible entry of a folder that a list may show; a link counts as what it points to.
struct FolderEntry
{
    std::string name;
    EntryKind kind;
};

// One enumeration of a folder: its visible entries, names back to back in one block of bytes
// in the order readdir gave them, with their kinds. Complete once shared, it never changes:
// lists that show the same entries share one, and what they derive from it (the files in list
// order, the text masks compare names by) is made at the first need and kept with it.
//
// Lists use it from the GUI thread only.
class FolderNames
{
public:
    FolderNames() = default;
    explicit FolderNames(const std::vector<FolderEntry> &entries);
    FolderNames(const FolderNames &) = delete;
    FolderNames &operator=(const FolderNames &) = delete;
    ~FolderNames();

    // Building, before it is shared.
    void reserve(std::size_t entries, std::size_t bytes);
    void add(std::string_view name, EntryKind kind);

    std::size_t size() const { return m_flags.size(); }
    bool empty() const { return m_flags.empty(); }
    std::string_view name(std::size_t i) const
    {
        const std::uint32_t start = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes.data() + start, m_ends[i] - start);
    }
    EntryKind kind(std::size_t i) const
    {
        return m_flags[i] & FolderFlag ? EntryKind::Folder : EntryKind::File;
    }
    bool isAscii(std::size_t i) const { return m_flags[i] & AsciiFlag; }
    std::size_t fileCount() const { return m_files; }

    // The same entries in the same order.
    bool sameEntries(const FolderNames &other) const;

    // The indices of the files in list order: sorted by order at the first call for it, kept
    // for the next ones. Files the listing this one replaced held too keep their places there
    // and cost no collation work; only the other ones are sorted and put among them.
    std::shared_ptr<const std::vector<std::uint32_t>> filesInOrder(NameOrder &order) const;
    bool knowsFilesInOrder(const NameOrder &order) const;
    // The files in list order when they are known or few differ from the replaced listing's,
    // else null (nothing is sorted then).
    std::shared_ptr<const std::vector<std::uint32_t>> filesInOrderIfQuick(NameOrder &order) const;
    // The names of the subfolders in list order.
    std::vector<std::string> foldersInOrder(NameOrder &order) const;

    // What a mask compares a name that is not plain ASCII by (MaskMatcher::foldedText): made
    // for every such name at the first call, kept for the next ones.
    std::u32string_view foldedText(std::size_t i) const;

    // The listing of folder that lists hold now, if it has the same entries as fresh, else
    // fresh, which lists reading that folder then share and which the listing it replaces
    // helps to sort. Holds no listing alive itself but for that.
    static std::shared_ptr<const FolderNames> share(const std::string &folder,
                                                    std::shared_ptr<const FolderNames> fresh);

private:
    friend class ListedFiles;

    static constexpr std::uint8_t FolderFlag = 1;
    static constexpr std::uint8_t AsciiFlag = 2;

    std::string m_bytes;
    std::vector<std::uint32_t> m_ends;
    std::vector<std::uint8_t> m_flags;
    std::size_t m_files = 0;

    using FileOrder = std::shared_ptr<const std::vector<std::uint32_t>>;
    const FileOrder *keptOrder(const NameOrder &order) const;
    FileOrder keep(const NameOrder &order, std::vector<std::uint32_t> files) const;
    std::vector<std::string_view> fileNames(const std::vector<std::uint32_t> &files) const;
    std::vector<std::uint32_t> files() const;
    std::vector<std::uint32_t> sortedWhole(NameOrder &order) const;
    struct Split
    {
        std::vector<std::uint32_t> kept;  // in the replaced listing's order
        std::vector<std::uint32_t> added; // in this listing's order
        // Per entry, the replaced listing's entry of the same file, or NoEntry.
        std::vector<std::uint32_t> before;
    };
    static constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
    Split splitByPredecessor(const std::vector<std::uint32_t> &oldFiles) const;
    std::optional<std::vector<std::uint32_t>> alignedWithPredecessor() const;
    std::vector<std::uint32_t>
    hashedWithPredecessor(const std::vector<std::uint32_t> &oldFiles) const;
    std::optional<std::vector<std::uint32_t>> sortedFromPredecessor(NameOrder &order) const;
    void makeFoldedText(const std::vector<std::uint32_t> *before) const;

    // Orders made, by the serial of the NameOrder that made them.
    mutable std::vector<std::pair<std::uint64_t, FileOrder>> m_orders;
    // The listing of the same folder this one replaced, until this one is sorted.
    mutable std::shared_ptr<const FolderNames> m_predecessor;
    mutable std::u32string m_folded;
    mutable std::vector<std::uint32_t> m_foldedEnds;
    // Selections lists show now (ListedFiles keeps them here).
    mutable std::vector<std::weak_ptr<const ListedFiles>> m_selections;
};

// One enumeration that several lists read at the same moment may share.
using SharedListing = std::shared_ptr<const FolderNames>;
