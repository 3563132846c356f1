#include "engine/NameRule.h"

#include <gtest/gtest.h>

namespace {

TNameRule rule(std::int32_t start, std::int32_t count)
{
    TNameRule r;
    r.Start = start;
    r.Count = count;
    return r;
}

TEST(MakeNumberText, PadsToTheWidthOfTheLastNumber)
{
    struct Case
    {
        const char *name;
        std::int32_t start, count;
        std::int64_t number;
        const char *expected;
    };
    const Case cases[] = {
        {"single digit", 1, 9, 9, "9"},
        {"two digits", 1, 10, 1, "01"},
        {"three digits", 45, 60, 46, "046"},
        {"four digits", 1, 1000, 1, "0001"},
        {"zero", 0, 1, 0, "0"},
        {"no upper bound", 9000, 5, 9004, "9004"},
        {"minus sign counts in the width", 0, 0, 0, "00"},
        {"zeros go before the minus sign", -5, 1000, -5, "0-5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeNumberText(rule(c.start, c.count), c.number), c.expected);
    }
}

} // namespace
