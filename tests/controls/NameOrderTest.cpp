// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NameOrder.h"

#include "controls/NameCollation.h"
#include "controls/SortKeyMaker.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string_view>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names sortedBy(NameOrder &order, Names names)
{
    order.sort(names);
    return names;
}

Names sortedByCollator(Names names, const QLocale &locale)
{
    NameCollation(locale).sort(names);
    return names;
}

// Names of many kinds: Cyrillic with ё and й, Latin with accents both composed and decomposed,
// case twins, digits, spaces, punctuation and signs in front, names that are prefixes of
// others, and bytes that are not UTF-8.
Names mixedNames(std::size_t count, unsigned seed)
{
    const std::vector<std::string> stems{
        "Фото",   "фото",    "Отчёт", "отчет", "Ёлка", "елка",         "йод",   "ИЙ",    "IMG",
        "Img",    "img",     "notes", "Notes", "café", "cafe\xcc\x81", "Über",  "uber",  "Æon",
        "straße", "STRASSE", "a",     "A",     "_tmp", "-dash",        " lead", "(1)",   "#tag",
        "z",      "Zz",      "ω",     "Ω",     "日本", "x\xff",        "\xfe",  "data.", "ℕ"};
    const std::vector<std::string> tails{"",      ".jpg",  ".JPG", ".jpeg",   ".txt",
                                         ".DOCX", " copy", "~",    ".tar.gz", "-"};
    std::mt19937 random(seed);
    const auto pick = [&random](const std::vector<std::string> &from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    Names names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = pick(stems);
        switch (random() % 4) {
        case 0:
            name += std::to_string(random() % 1000);
            break;
        case 1:
            name += "_" + std::to_string(random() % 100000);
            break;
        case 2:
            name += pick(stems);
            break;
        default:
            break;
        }
        names.push_back(name + pick(tails));
    }
    return names;
}

struct OrderCase
{
    const char *name;
    Names expected; // given in reverse and rotated
};

void PrintTo(const OrderCase &c, std::ostream *out)
{
    *out << c.name;
}

class NameOrderCases : public ::testing::TestWithParam<OrderCase>
{
};

// The cases of the plain collation hold for every locale, at the first sort and at the next.
TEST_P(NameOrderCases, OrdersAsThePlainCollation)
{
    const OrderCase &c = GetParam();
    for (const QLocale &locale : {QLocale(QLocale::C), QLocale("en_US"), QLocale("ru_RU")}) {
        SCOPED_TRACE(locale.name().toStdString());
        NameOrder order(locale);
        Names input(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(sortedBy(order, input), c.expected);
        std::rotate(input.begin(), input.begin() + 1, input.end());
        EXPECT_EQ(sortedBy(order, input), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NameOrder, NameOrderCases,
    ::testing::Values(
        OrderCase{.name = "letters_without_regard_to_case",
                  .expected = {"a.txt", "B.txt", "C.TXT"}},
        OrderCase{.name = "digits_compare_as_characters", .expected = {"img10.jpg", "img2.jpg"}},
        OrderCase{.name = "equal_without_case_bytes_decide",
                  .expected = {"IMG1.jpg", "Img1.jpg", "img1.jpg"}},
        OrderCase{.name = "duplicates_stay", .expected = {"a.txt", "a.txt", "b.txt"}},
        OrderCase{.name = "shorter_prefix_first", .expected = {"ab", "ab.txt", "abc"}},
        OrderCase{.name = "not_utf8_kept_as_bytes", .expected = {"a\xfe.txt", "b\xff.txt"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NameOrder, FollowsTheRussianAlphabet)
{
    NameOrder order(QLocale("ru_RU"));
    EXPECT_EQ(sortedBy(order, {"яблоко.txt", "Жук.txt", "ёж.txt", "Банан.txt", "арбуз.txt"}),
              (Names{"арбуз.txt", "Банан.txt", "ёж.txt", "Жук.txt", "яблоко.txt"}));
}

class NameOrderAgainstCollator : public ::testing::TestWithParam<const char *>
{
};

// Ten thousand mixed names in the order of the plain collator; then parts of them mixed with
// names not met yet, as later reads bring them.
TEST_P(NameOrderAgainstCollator, GivesTheCollatorsOrderForTenThousandMixedNames)
{
    const QLocale locale(QString::fromLatin1(GetParam()));
    NameOrder order(locale);
    const Names names = mixedNames(10000, 1);
    EXPECT_EQ(sortedBy(order, names), sortedByCollator(names, locale));

    Names later = mixedNames(3000, 2);
    later.insert(later.end(), names.begin(), names.begin() + 5000);
    std::shuffle(later.begin(), later.end(), std::mt19937(3));
    EXPECT_EQ(sortedBy(order, later), sortedByCollator(later, locale));

    Names few(names.begin() + 100, names.begin() + 9000);
    few.push_back("Ёлка_новая.jpg");
    few.push_back("img_500.JPG");
    EXPECT_EQ(sortedBy(order, few), sortedByCollator(few, locale));
}

INSTANTIATE_TEST_SUITE_P(Locales, NameOrderAgainstCollator,
                         ::testing::Values("ru_RU", "en_US", "de_DE", "sv_SE", "C"));

TEST(NameOrder, MakesOneKeyPerDistinctNameAcrossSortsAndLists)
{
    NameOrder order(QLocale("ru_RU"));
    const Names names = mixedNames(2000, 4);
    Names distinct = names;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    sortedBy(order, names);
    EXPECT_EQ(order.keysMade(), distinct.size());
    // Another mask over the same folder, and the other pane in it.
    sortedBy(order, Names(names.begin(), names.begin() + 700));
    sortedBy(order, names);
    EXPECT_EQ(order.keysMade(), distinct.size());
    EXPECT_EQ(order.size(), distinct.size());

    sortedBy(order, {"новое имя.txt", names.front()});
    EXPECT_EQ(order.keysMade(), distinct.size() + 1);
}

TEST(NameOrder, DropsNamesNoLongerSeenOnceFullAndStillOrders)
{
    const QLocale locale("ru_RU");
    NameOrder order(locale, 100);
    const Names first = mixedNames(60, 5), second = mixedNames(60, 6), third = mixedNames(80, 7);
    sortedBy(order, first);
    sortedBy(order, second);
    EXPECT_LE(order.size(), 100u) << "the first names went once the second were added";
    EXPECT_EQ(sortedBy(order, third), sortedByCollator(third, locale));
    EXPECT_LE(order.size(), 100u);

    // A single list longer than the capacity is held whole while it is sorted.
    const Names big = mixedNames(300, 8);
    EXPECT_EQ(sortedBy(order, big), sortedByCollator(big, locale));
    const std::size_t keys = order.keysMade();
    EXPECT_EQ(sortedBy(order, big), sortedByCollator(big, locale));
    EXPECT_EQ(order.keysMade(), keys);
    EXPECT_EQ(sortedBy(order, first), sortedByCollator(first, locale));
}

// Names longer than any file system allows still sort right: their text and key outgrow the
// buffers most names fit in.
TEST(NameOrder, OrdersVeryLongNames)
{
    const QLocale locale("ru_RU");
    Names names;
    for (const char *unit : {"я", "Ё", "a", "日"}) {
        std::string name;
        for (int i = 0; i < 700; ++i)
            name += unit;
        names.push_back(name + "2");
        names.push_back(name + "1");
    }
    NameOrder order(locale);
    EXPECT_EQ(sortedBy(order, names), sortedByCollator(names, locale));
}

// The first rows and the last, found without keys, are those of the whole order: for mixed
// names in each locale, with names twice, names whose bytes start with a byte order mark or
// are not UTF-8, and asked for more rows than there are names.
class NameOrderEnds : public ::testing::TestWithParam<const char *>
{
};

TEST_P(NameOrderEnds, AreTheFirstAndLastRowsOfTheWholeOrder)
{
    const QLocale locale(QString::fromLatin1(GetParam()));
    for (const unsigned seed : {11u, 12u, 13u}) {
        Names names = mixedNames(3000, seed);
        names.insert(names.end(), names.begin(), names.begin() + 40);
        for (const char *odd :
             {"\xEF\xBB\xBF"
              "bom.txt",
              "\xEF\xBB\xBF",
              "a\xED\xA0\x80"
              "b",
              "\xC0\xAF.txt", "\xF4\x90\x80\x80", "e\xCC\x88\xCC\xA3.txt", "Ё\xCC\xA3", "\xE2\x82"})
            names.push_back(odd);
        std::shuffle(names.begin(), names.end(), std::mt19937(seed));
        const std::vector<std::string_view> views(names.begin(), names.end());
        NameOrder order(locale);
        const Names sorted = sortedBy(order, names);
        for (const std::size_t count :
             {std::size_t(0), std::size_t(1), std::size_t(64), names.size() + 5}) {
            SCOPED_TRACE(count);
            const NameOrder::Ends ends = NameOrder(locale).ends(views, count);
            ASSERT_EQ(ends.leading.size(), std::min(count, names.size()));
            for (std::size_t row = 0; row < ends.leading.size(); ++row)
                EXPECT_EQ(names[ends.leading[row]], sorted[row]) << "row " << row;
            EXPECT_EQ(names[ends.last], sorted.back());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NameOrderEnds,
                         ::testing::Values("ru_RU", "en_US", "de_DE", "sv_SE", "C"));

TEST(NameOrder, EndsOfNoNamesAndOneName)
{
    NameOrder order;
    EXPECT_TRUE(order.ends({}, 64).leading.empty());
    const NameOrder::Ends one = order.ends({"one"}, 64);
    EXPECT_EQ(one.leading, std::vector<std::uint32_t>{0});
    EXPECT_EQ(one.last, 0u);
}

// Comparing two names tells what comparing their keys does, whether their bytes are read as
// they are (well-formed UTF-8) or decoded first.
TEST(SortKeyMaker, ComparesAsTheKeysDo)
{
    for (const char *localeName : {"ru_RU", "en_US", "C"}) {
        SCOPED_TRACE(localeName);
        const SortKeyMaker keys{QLocale(QString::fromLatin1(localeName))};
        Names names = mixedNames(400, 21);
        for (const char *odd : {"\xEF\xBB\xBF"
                                "a",
                                "a", "\xED\xA0\x80", "\xEF\xBF\xBD", "\xC0\xAF", "/",
                                "\xF0\x9F\x98\x80", "\xF0\x9F\x98", "e\xCC\x81", "\xC3\xA9"})
            names.push_back(odd);
        std::vector<std::string> made;
        for (const std::string &name : names) {
            std::string key;
            keys.appendKey(name, key);
            made.push_back(key);
        }
        const auto sign = [](int value) { return (value > 0) - (value < 0); };
        for (std::size_t a = 0; a < names.size(); a += 3) {
            for (std::size_t b = 0; b < names.size(); b += 7) {
                SortKeyMaker::Text first(names[a]), second(names[b]);
                EXPECT_EQ(keys.compare(first, second), sign(made[a].compare(made[b])))
                    << names[a] << " against " << names[b];
            }
        }
    }
}

TEST(NameOrder, SortsNothingAndOneName)
{
    NameOrder order;
    EXPECT_EQ(sortedBy(order, {}), Names{});
    EXPECT_EQ(sortedBy(order, {"one"}), Names{"one"});
}

} // namespace
