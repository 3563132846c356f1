// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NameCollation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::string> sorted(std::vector<std::string> names, const QLocale &locale)
{
    // Sorts the copy in place and returns it.
    NameCollation(locale).sort(names);
    return names;
}

TEST(NameCollation, OrdersWithoutRegardToCaseDigitsAsCharactersTiesByBytes)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> expected; // given to the sort in reverse and rotated
    };
    const Case cases[] = {
        {"letters without regard to case", {"a.txt", "B.txt", "C.TXT"}},
        {"digits compare as characters", {"img10.jpg", "img2.jpg"}},
        {"equal without case: bytes decide", {"IMG1.jpg", "Img1.jpg", "img1.jpg"}},
        {"duplicates stay", {"a.txt", "a.txt", "b.txt"}},
        {"shorter prefix first", {"ab", "ab.txt", "abc"}},
    };
    // The same rules must hold in the C, en_US and ru_RU locales.
    for (const QLocale &locale : {QLocale(QLocale::C), QLocale("en_US"), QLocale("ru_RU")}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + ": " + c.name);
            std::vector<std::string> input(c.expected.rbegin(), c.expected.rend());
            EXPECT_EQ(sorted(input, locale), c.expected);
            // Rotating by one gives a second input order, so a sort that merely kept or reversed
            // its input cannot pass both checks.
            std::rotate(input.begin(), input.begin() + 1, input.end());
            EXPECT_EQ(sorted(input, locale), c.expected);
        }
    }
}

TEST(NameCollation, FollowsTheRussianAlphabet)
{
    // Byte order would put Ё after Я and upper case before lower case.
    const std::vector<std::string> expected{"арбуз.txt", "Банан.txt", "ёж.txt", "Жук.txt",
                                            "яблоко.txt"};
    EXPECT_EQ(
        sorted({"яблоко.txt", "Жук.txt", "ёж.txt", "Банан.txt", "арбуз.txt"}, QLocale("ru_RU")),
        expected);
}

TEST(NameCollation, KeepsNamesThatAreNotUtf8AsBytes)
{
    const std::vector<std::string> result = sorted({"b\xff.txt", "a\xfe.txt"}, QLocale("ru_RU"));
    // Names that are not UTF-8 keep their bytes in the result.
    EXPECT_EQ(result, (std::vector<std::string>{"a\xfe.txt", "b\xff.txt"}));
    // decodedName turns an invalid byte into the replacement character, written here as its UTF-8
    // bytes.
    EXPECT_EQ(decodedName("a\xfe.txt"), QString::fromUtf8("a\xef\xbf\xbd.txt"));
}

TEST(NameCollation, LessThanAgreesWithSort)
{
    const NameCollation collation(QLocale("en_US"));
    // Equal without case, the bytes decide, and "I" is a smaller byte than "i".
    EXPECT_TRUE(collation.lessThan("IMG1", "img1"));
    EXPECT_FALSE(collation.lessThan("img1", "IMG1"));
    // Case is ignored first, so "a" comes before "B" although its byte is larger.
    EXPECT_TRUE(collation.lessThan("a", "B"));
}

} // namespace
