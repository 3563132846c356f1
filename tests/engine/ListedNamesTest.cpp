// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run/ListedNames.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Enough names that the table is sized far past its smallest, with names that share long
// prefixes and differ in one byte, as a camera's do.
ListedNames manyNames(int count)
{
    // Names are added in order of i, with inode 1000 + i, so a found entry can be traced back to
    // its own name.
    ListedNames names;
    for (int i = 0; i < count; ++i)
        names.add("DSC_" + std::to_string(i) + ".JPG", {std::uint64_t(1000 + i), 8});
    return names;
}

TEST(ListedNames, FindsEveryListedNameWithItsOwnEntry)
{
    constexpr int count = 20000;
    auto names = manyNames(count);
    ASSERT_EQ(names.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Each lookup builds the same spelling as the add, so any miss or wrong inode shows a
        // collision that was handled badly.
        const auto *entry = names.find("DSC_" + std::to_string(i) + ".JPG");
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->inode, std::uint64_t(1000 + i));
        EXPECT_EQ(entry->type, 8);
    }
}

struct FindsNoNameItDidNotListCase
{
    const char *name;
    std::string looked;
};

// Each string is one near miss on a listed name; DSC_20000.JPG is one past the last listed number,
// 19999.
const FindsNoNameItDidNotListCase FindsNoNameItDidNotListCases[] = {
    {.name = "another case", .looked = "dsc_5.jpg"},
    {.name = "a prefix of a listed name", .looked = "DSC_5.JP"},
    {.name = "a listed name and more", .looked = "DSC_5.JPGG"},
    {.name = "the empty name", .looked = ""},
    {.name = "a number past the last", .looked = "DSC_20000.JPG"},
    {.name = "a name with a zero byte", .looked = std::string("DSC_5\0.JPG", 10)},
};

class FindsNoNameItDidNotList : public ::testing::TestWithParam<FindsNoNameItDidNotListCase>
{
};

TEST_P(FindsNoNameItDidNotList, Case)
{
    auto names = manyNames(20000);
    EXPECT_EQ(names.find(GetParam().looked), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ListedNames, FindsNoNameItDidNotList,
                         ::testing::ValuesIn(FindsNoNameItDidNotListCases),
                         CaseName<FindsNoNameItDidNotListCase>);

// Looked up together, in an order unlike the listing's and with names it lacks among them,
// each name gets what a look of its own gets.
TEST(ListedNames, FindsManyAsItFindsEach)
{
    auto names = manyNames(20000);
    std::vector<std::string> looked;
    // Every third name from the last down, so the order runs against the listing's.
    for (int i = 19999; i >= 0; i -= 3)
        looked.push_back("DSC_" + std::to_string(i) + ".JPG");
    for (const auto &c : FindsNoNameItDidNotListCases)
        looked.push_back(c.looked);
    // A listed name placed last, which the check at the end relies on to be found.
    looked.push_back("DSC_7.JPG");
    // The views point into looked, which must outlive them and must not grow while they are in
    // use.
    const std::vector<std::string_view> views(looked.begin(), looked.end());
    std::vector<const ListedNames::Entry *> found;
    // found is filled with one entry or null for each view, in the order of the views.
    names.findAll(views, found);
    ASSERT_EQ(found.size(), looked.size());
    for (std::size_t i = 0; i < looked.size(); ++i)
        EXPECT_EQ(found[i], names.find(looked[i])) << looked[i];
    // Guards against a findAll that returns all nulls, which the comparison with find alone would
    // not catch if find were broken the same way.
    EXPECT_NE(found.back(), nullptr);
}

TEST(ListedNames, AnEmptyListingHoldsNothing)
{
    ListedNames names;
    EXPECT_EQ(names.find("a"), nullptr);
    EXPECT_EQ(names.find(""), nullptr);
}

TEST(ListedNames, ANameListedTwiceKeepsItsFirstEntry)
{
    ListedNames names;
    names.add("a", {1, 8});
    names.add("b", {2, 8});
    // The second add of "a" differs in both fields, so any overwrite would show.
    names.add("a", {3, 4});
    ASSERT_NE(names.find("a"), nullptr);
    EXPECT_EQ(names.find("a")->inode, 1u);
    EXPECT_EQ(names.find("b")->inode, 2u);
}

// Names added after a look are found by the next one.
TEST(ListedNames, NamesAddedAfterALookAreFoundToo)
{
    auto names = manyNames(100);
    ASSERT_NE(names.find("DSC_0.JPG"), nullptr);
    // A thousand adds after the first look make the table grow past what it held when that look
    // was made.
    for (int i = 0; i < 1000; ++i)
        names.add("late " + std::to_string(i), {std::uint64_t(i), 4});
    for (int i = 0; i < 1000; ++i) {
        const auto *entry = names.find("late " + std::to_string(i));
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->inode, std::uint64_t(i));
    }
    // A name from before the growth must still be found.
    EXPECT_NE(names.find("DSC_99.JPG"), nullptr);
}

TEST(ListedNames, GivesBackEachNameAsListed)
{
    ListedNames names;
    // Bytes that are not valid UTF-8 and a newline must come back unchanged; name(i) follows the
    // order of adds.
    names.add("\xff\xfe", {});
    names.add("a\nb", {});
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.name(0), "\xff\xfe");
    EXPECT_EQ(names.name(1), "a\nb");
}

} // namespace
