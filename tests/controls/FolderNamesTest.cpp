// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FolderNames.h"

#include "controls/FolderReader.h"
#include "controls/ListedFiles.h"
#include "controls/MaskMatcher.h"
#include "controls/NameOrder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Files named as a camera and an office name theirs, in no order, and a few folders.
std::shared_ptr<const FolderNames> bigListing(int files)
{
    std::vector<FolderEntry> entries;
    for (int i = 0; i < files; ++i) {
        const int number = (i * 7919) % files;
        const char *stems[] = {"IMG_", "Фото_", "img_", "Отчёт ", "notes-"};
        const char *tails[] = {".JPG", ".jpg", ".jpg", ".DOCX", ".txt"};
        entries.push_back({stems[i % 5] + std::to_string(number) + tails[i % 5], EntryKind::File});
    }
    for (const char *folder : {"Папка", "folder"})
        entries.push_back({folder, EntryKind::Folder});
    return std::make_shared<const FolderNames>(entries);
}

Names rowsOf(const ListedFiles &rows)
{
    Names names;
    for (std::size_t row = 0; row < rows.size(); ++row)
        names.emplace_back(rows.name(row));
    return names;
}

// What a list shows: the files the mask matches, sorted whole.
Names expectedRows(const FolderNames &names, const QString &mask)
{
    std::vector<FolderEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i)
        entries.push_back({std::string(names.name(i)), names.kind(i)});
    NameOrder order(QLocale("ru_RU"));
    return FolderReader::selectFiles(entries, mask, order);
}

TEST(FolderNames, KeepsEntriesInTheirOrderWithTheirKinds)
{
    const FolderNames names({{"b.txt", EntryKind::File},
                             {"sub", EntryKind::Folder},
                             {"Фото.jpg", EntryKind::File},
                             {"caf\xe9", EntryKind::File}});
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.name(0), "b.txt");
    EXPECT_EQ(names.name(2), "Фото.jpg");
    EXPECT_EQ(names.kind(1), EntryKind::Folder);
    EXPECT_EQ(names.fileCount(), 3u);
    EXPECT_TRUE(names.isAscii(0));
    EXPECT_FALSE(names.isAscii(2));
    EXPECT_FALSE(names.isAscii(3));
    EXPECT_EQ(names.foldedText(2), U"фото.jpg");
    EXPECT_TRUE(names.foldedText(0).empty());
}

struct SameEntriesCase
{
    const char *name;
    std::vector<FolderEntry> other;
    bool same;
};

class FolderNamesSameEntries : public ::testing::TestWithParam<SameEntriesCase>
{
};

// Lists share a listing only when it holds the same entries, in the same order, of the same
// kinds.
TEST_P(FolderNamesSameEntries, Case)
{
    const FolderNames names({{"a", EntryKind::File}, {"bc", EntryKind::Folder}});
    EXPECT_EQ(names.sameEntries(FolderNames(GetParam().other)), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    FolderNames, FolderNamesSameEntries,
    ::testing::Values(SameEntriesCase{.name = "Same",
                                      .other = {{"a", EntryKind::File}, {"bc", EntryKind::Folder}},
                                      .same = true},
                      SameEntriesCase{.name = "AnotherKind",
                                      .other = {{"a", EntryKind::File}, {"bc", EntryKind::File}},
                                      .same = false},
                      SameEntriesCase{.name = "SameBytesCutElsewhere",
                                      .other = {{"ab", EntryKind::File}, {"c", EntryKind::Folder}},
                                      .same = false},
                      SameEntriesCase{.name = "AnotherOrder",
                                      .other = {{"bc", EntryKind::Folder}, {"a", EntryKind::File}},
                                      .same = false},
                      SameEntriesCase{.name = "OneMore",
                                      .other = {{"a", EntryKind::File},
                                                {"bc", EntryKind::Folder},
                                                {"d", EntryKind::File}},
                                      .same = false}),
    [](const auto &info) { return std::string(info.param.name); });

// A folder read again with nothing changed is the listing the lists hold already: one copy of
// its names serves both panes. A changed folder is a listing of its own from then on.
TEST(FolderNames, ShareGivesTheListingHeldForTheSameEntries)
{
    const std::string folder = "/shared/folder";
    const auto first =
        std::make_shared<const FolderNames>(std::vector<FolderEntry>{{"a.txt", EntryKind::File}});
    EXPECT_EQ(FolderNames::share(folder, first), first);
    const auto again =
        std::make_shared<const FolderNames>(std::vector<FolderEntry>{{"a.txt", EntryKind::File}});
    EXPECT_EQ(FolderNames::share(folder, again), first);
    EXPECT_NE(FolderNames::share("/another/folder", again), first);

    const auto changed = std::make_shared<const FolderNames>(
        std::vector<FolderEntry>{{"a.txt", EntryKind::File}, {"b.txt", EntryKind::File}});
    EXPECT_EQ(FolderNames::share(folder, changed), changed);
    EXPECT_EQ(
        FolderNames::share(folder, std::make_shared<const FolderNames>(std::vector<FolderEntry>{
                                       {"a.txt", EntryKind::File}, {"b.txt", EntryKind::File}})),
        changed);
}

// Held by no list, a listing is not kept.
TEST(FolderNames, ShareKeepsNoListingAlive)
{
    const std::string folder = "/shared/briefly";
    std::weak_ptr<const FolderNames> held;
    {
        auto first = std::make_shared<const FolderNames>(
            std::vector<FolderEntry>{{"a.txt", EntryKind::File}});
        held = FolderNames::share(folder, first);
    }
    EXPECT_TRUE(held.expired());
}

TEST(FolderNames, SortsTheFilesOncePerOrder)
{
    const auto names = bigListing(500);
    const auto order = std::make_shared<NameOrder>(QLocale("ru_RU"));
    EXPECT_FALSE(names->knowsFilesInOrder(*order));
    const auto files = names->filesInOrder(*order);
    EXPECT_TRUE(names->knowsFilesInOrder(*order));
    EXPECT_EQ(names->filesInOrder(*order), files);
    EXPECT_EQ(files->size(), 500u);
    const NameOrder other(QLocale("ru_RU"));
    EXPECT_FALSE(names->knowsFilesInOrder(other));
    EXPECT_EQ(names->foldersInOrder(*order), (Names{"Папка", "folder"}));
}

// Where a folder read again gives the names it gained: after the others, among them (as
// readdir gives a folder that changed a little), or all in another order.
enum class Placement { AtEnd, Among, Reversed };

bool holds(const Names &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A listing with the files of bigListing(files) but those named in removed, with added, and
// with the files named in nowFolders turned into folders.
std::shared_ptr<const FolderNames> changedListing(int files, const Names &removed,
                                                  const Names &added,
                                                  Placement placement = Placement::AtEnd,
                                                  const Names &nowFolders = {})
{
    const auto base = bigListing(files);
    std::vector<FolderEntry> entries;
    for (std::size_t i = 0; i < base->size(); ++i) {
        const std::string name(base->name(i));
        if (!holds(removed, name))
            entries.push_back({name, holds(nowFolders, name) ? EntryKind::Folder : base->kind(i)});
    }
    const std::size_t step = entries.size() / (added.size() + 1);
    for (std::size_t k = 0; k < added.size(); ++k) {
        const auto at = placement == Placement::Among
                            ? entries.begin() + std::ptrdiff_t((added.size() - k) * step)
                            : entries.end();
        entries.insert(at, {added[added.size() - 1 - k], EntryKind::File});
    }
    if (placement == Placement::Reversed)
        std::reverse(entries.begin(), entries.end());
    return std::make_shared<const FolderNames>(entries);
}

Names filesOf(const FolderNames &names, const std::vector<std::uint32_t> &files)
{
    Names sorted;
    for (const std::uint32_t i : files)
        sorted.emplace_back(names.name(i));
    return sorted;
}

struct ReplacedCase
{
    const char *name;
    Names removed;
    int added;
    bool keysForAddedOnly;
    Placement placement = Placement::AtEnd;
    Names nowFolders = {};
};

class FolderNamesReplacing : public ::testing::TestWithParam<ReplacedCase>
{
};

// A folder read again after a change: the files still there keep their places from the
// listing it replaces and only the new ones are collated, when they are few; many new ones
// are sorted with the rest. The order is the whole sort's either way.
TEST_P(FolderNamesReplacing, OrdersAsAWholeSort)
{
    const ReplacedCase &c = GetParam();
    const std::string folder = "/shared/replaced/" + std::string(c.name);
    const auto order = std::make_shared<NameOrder>(QLocale("ru_RU"));
    const auto first = FolderNames::share(folder, bigListing(6000));
    first->filesInOrder(*order);
    first->foldedText(0);
    Names added;
    for (int i = 0; i < c.added; ++i)
        added.push_back((i % 2 ? "Новый " : "new ") + std::to_string(i * 37 % 9973) + ".jpg");
    const auto second = FolderNames::share(
        folder, changedListing(6000, c.removed, added, c.placement, c.nowFolders));
    ASSERT_NE(second, first);
    const std::size_t keys = order->keysMade();
    const auto files = second->filesInOrder(*order);
    EXPECT_EQ(filesOf(*second, *files), expectedRows(*second, "*.*"));
    EXPECT_EQ(order->keysMade() - keys, c.keysForAddedOnly ? added.size() : second->fileCount());
    // What masks compare names by, taken over from the first listing or made anew.
    for (std::size_t i = 0; i < second->size(); ++i) {
        if (!second->isAscii(i)) {
            EXPECT_EQ(second->foldedText(i), MaskMatcher::foldedText(second->name(i)))
                << second->name(i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    FolderNames, FolderNamesReplacing,
    ::testing::Values(
        ReplacedCase{.name = "OneAdded", .removed = {}, .added = 1, .keysForAddedOnly = true},
        ReplacedCase{.name = "SomeAddedSomeGone",
                     .removed = {"IMG_0.JPG", "Отчёт 5853.DOCX", "notes-2.txt"},
                     .added = 300,
                     .keysForAddedOnly = true},
        ReplacedCase{.name = "OnlyGone",
                     .removed = {"IMG_0.JPG", "img_4132.jpg"},
                     .added = 0,
                     .keysForAddedOnly = true},
        ReplacedCase{.name = "ManyAdded", .removed = {}, .added = 4000, .keysForAddedOnly = false},
        ReplacedCase{.name = "SomeAddedAmongTheRestSomeGone",
                     .removed = {"IMG_0.JPG", "Отчёт 5853.DOCX", "notes-2.txt"},
                     .added = 300,
                     .keysForAddedOnly = true,
                     .placement = Placement::Among},
        ReplacedCase{.name = "OneAddedAllReadInAnotherOrder",
                     .removed = {},
                     .added = 1,
                     .keysForAddedOnly = true,
                     .placement = Placement::Reversed},
        ReplacedCase{.name = "FilesThatBecameFolders",
                     .removed = {},
                     .added = 2,
                     .keysForAddedOnly = true,
                     .placement = Placement::Among,
                     .nowFolders = {"IMG_0.JPG", "img_4132.jpg"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A listing replaced before it was ever sorted hands on the one it replaced itself.
TEST(FolderNames, AnUnsortedReplacedListingHandsOnItsPredecessor)
{
    const std::string folder = "/shared/replaced/twice";
    const auto order = std::make_shared<NameOrder>(QLocale("ru_RU"));
    const auto first = FolderNames::share(folder, bigListing(6000));
    first->filesInOrder(*order);
    const auto second = FolderNames::share(folder, changedListing(6000, {"IMG_0.JPG"}, {}));
    const auto third = FolderNames::share(folder, changedListing(6000, {}, {"new.jpg"}));
    const std::size_t keys = order->keysMade();
    const auto files = third->filesInOrderIfQuick(*order);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(order->keysMade() - keys, 1u);
    EXPECT_EQ(filesOf(*third, *files), expectedRows(*third, "*.*"));
    EXPECT_NE(second, third);
}

struct SelectionCase
{
    const char *name;
    int files;
    const char *mask;
    bool completeAtOnce;
};

class ListedFilesRows : public ::testing::TestWithParam<SelectionCase>
{
};

// However a selection comes by its rows (sorted whole at once, or its first and last rows
// first and the rest when another is asked for), they are the files the mask matches in the
// order of the whole list, a name matched by two pieces twice.
TEST_P(ListedFilesRows, AreTheMatchingFilesSorted)
{
    const SelectionCase &c = GetParam();
    const auto names = bigListing(c.files);
    const QString mask = QString::fromUtf8(c.mask);
    const Names expected = expectedRows(*names, mask);
    const auto order = std::make_shared<NameOrder>(QLocale("ru_RU"));
    const auto rows = ListedFiles::select(names, mask, order, 10);
    ASSERT_EQ(rows->size(), expected.size());
    EXPECT_EQ(rows->isComplete(), c.completeAtOnce);
    for (std::size_t row = 0; row < std::min<std::size_t>(10, rows->size()); ++row)
        EXPECT_EQ(rows->name(row), expected[row]);
    if (!expected.empty()) {
        EXPECT_EQ(rows->name(rows->size() - 1), expected.back());
    }
    EXPECT_EQ(rows->isComplete(), c.completeAtOnce) << "the first and last rows sort nothing";
    EXPECT_EQ(rowsOf(*rows), expected);
    EXPECT_TRUE(rows->isComplete());
    EXPECT_THROW(rows->name(rows->size()), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(
    ListedFiles, ListedFilesRows,
    ::testing::Values(
        SelectionCase{.name = "FewFiles", .files = 300, .mask = "*.*", .completeAtOnce = true},
        SelectionCase{.name = "ManyFiles", .files = 6000, .mask = "*.*", .completeAtOnce = false},
        SelectionCase{
            .name = "ManyFilesFewMatch", .files = 6000, .mask = "*.txt", .completeAtOnce = true},
        SelectionCase{.name = "ManyFilesTwoPieces",
                      .files = 6000,
                      .mask = "*.JPG;ф*;*.jpg",
                      .completeAtOnce = false},
        SelectionCase{
            .name = "ManyFilesNoneMatch", .files = 6000, .mask = "*.png", .completeAtOnce = true}),
    [](const auto &info) { return std::string(info.param.name); });

// Once the listing's files are sorted, any other mask over it selects in that order at once.
TEST(ListedFiles, AnotherMaskOverASortedListingSortsNothing)
{
    const auto names = bigListing(6000);
    const auto order = std::make_shared<NameOrder>(QLocale("ru_RU"));
    ListedFiles::select(names, "*.*", order, 10)->complete();
    const std::size_t keys = order->keysMade();
    const auto rows = ListedFiles::select(names, "ф*", order, 10);
    EXPECT_TRUE(rows->isComplete());
    EXPECT_EQ(order->keysMade(), keys);
    EXPECT_EQ(rowsOf(*rows), expectedRows(*names, "ф*"));
}

// Both panes showing one listing through one mask show one selection.
TEST(ListedFiles, ListsWithTheSameListingMaskAndOrderShareTheirRows)
{
    const auto names = bigListing(6000);
    const auto order = std::make_shared<NameOrder>(QLocale("ru_RU"));
    const auto first = ListedFiles::select(names, "*.*", order, 10);
    EXPECT_EQ(ListedFiles::select(names, "*.*", order, 10), first);
    EXPECT_NE(ListedFiles::select(names, "*.jpg", order, 10), first);
    EXPECT_NE(ListedFiles::select(names, "*.*", std::make_shared<NameOrder>(), 10), first);
}

TEST(ListedFiles, NoRows)
{
    const ListedFiles rows;
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_TRUE(rows.isComplete());
    EXPECT_THROW(rows.name(0), std::out_of_range);
}

} // namespace
