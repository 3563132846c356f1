// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpText.h"

#include "QtPrinters.h"
#include "support/CaseName.h"
#include "ui/HelpLinks.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Counts only the run of ' ' characters at the start; a tab or any other character ends it, and a
// line of blanks alone returns its whole length. For example, "     - - - " gives 5.
int leadingBlanks(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

TEST(UsageText, HasFortyThreeLinesWithTheirBlanks)
{
    const QStringList lines = usageTextLines();
    // The 43 here matches the block count the help memo is expected to show in HelpWindowTest.
    ASSERT_EQ(lines.size(), 43);
    // Line numbers count from 1; the blanks at the start of every non-empty line.
    const QList<int> emptyLines = {1, 2, 3, 4, 5, 9, 33, 36, 37, 42, 43};
    // Together with oneBlank, this selects the indent for each non-empty line. Any non-empty line
    // in neither list falls through to 7.
    const QList<int> fiveBlanks = {6, 10, 11, 13, 15, 19, 21, 23, 25, 28, 32, 34, 38, 39};
    const QList<int> oneBlank = {7, 8, 35, 40, 41};
    // Checked both ways: a listed line must end in a blank, and any other non-empty line must not.
    const QList<int> trailingBlank = {6, 7, 17, 30, 34, 38, 39, 40};
    for (int n = 1; n <= 43; ++n) {
        // Tags each failure with the 1-based line number used in the lists above.
        SCOPED_TRACE(n);
        const QString &line = lines.at(n - 1);
        if (emptyLines.contains(n)) {
            EXPECT_TRUE(line.isEmpty());
            // An empty line has no blanks to count, so the indent and trailing checks are skipped.
            continue;
        }
        const int expected = fiveBlanks.contains(n) ? 5 : oneBlank.contains(n) ? 1 : 7;
        EXPECT_EQ(leadingBlanks(line), expected);
        EXPECT_EQ(line.endsWith(QLatin1Char(' ')), trailingBlank.contains(n));
    }
}

TEST(UsageText, QuotesFoldersAndButtonsAsWritten)
{
    const QStringList lines = usageTextLines();
    ASSERT_EQ(lines.size(), 43);
    struct Case
    {
        int line;
        const char *expected;
    };
    const Case cases[] = {
        {6, "     Программа предназначена для массового "},
        {12, R"(       например: "C:\Pictures\Summer\".)"},
        {16, R"(       например: "C:\Pictures\Summer\New\".)"},
        {18, R"(       папка-источник нажмите кнопку "==>".)"},
        {32, R"(     - Нажмите кнопку "Переименовать" ("Копировать").)"},
        {35, R"( отображаются в области "Имя нового файла".)"},
        {38, "     - - - "},
        {41, " данной программы."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lines.at(c.line - 1), QString::fromUtf8(c.expected));
    }
    // usageText must be exactly the lines joined by '\n', with no final newline, so the two
    // functions cannot drift apart.
    EXPECT_EQ(usageText(), lines.join(QLatin1Char('\n')));
}

TEST(HeaderText, PutsTownAndDateOnTheFourthLine)
{
    // Three newlines split into four parts: three empty lines, then the text line.
    const QStringList lines = headerText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).isEmpty() && lines.at(1).isEmpty() && lines.at(2).isEmpty());
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("     ")));
    // Only the last 80 characters before the date are checked to be blanks; more blanks may come
    // before them.
    EXPECT_TRUE(lines.at(3).endsWith(QString(80, QLatin1Char(' ')) + QStringLiteral("май 2003")));
}

// One parameter row: a case name for the name generator, then the input and the expected result as
// UTF-8.
struct LowerCaseOnlyLatinCapitalsCase
{
    const char *name;
    const char *input;
    const char *expected;
};

// asciiLower lowers A–Z only: Cyrillic capitals stay as they are, digits and signs pass through,
// and empty gives empty.
const LowerCaseOnlyLatinCapitalsCase LowerCaseOnlyLatinCapitalsCases[] = {
    {.name = "latin capitals", .input = "Quillory.Example.ORG", .expected = "quillory.example.org"},
    {.name = "cyrillic stays", .input = "Сайт.Example.org", .expected = "Сайт.example.org"},
    {.name = "digits and signs stay", .input = "A-1_B@C", .expected = "a-1_b@c"},
    {.name = "empty", .input = "", .expected = ""},
};

// An empty fixture whose only job is to carry the parameter type for TEST_P.
class LowerCaseOnlyLatinCapitals
    : public ::testing::Test,
      public ::testing::WithParamInterface<LowerCaseOnlyLatinCapitalsCase>
{
};

TEST_P(LowerCaseOnlyLatinCapitals, Case)
{
    const LowerCaseOnlyLatinCapitalsCase &c = GetParam();
    EXPECT_EQ(asciiLower(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
}

// The fourth argument is gtest's test-name generator, built from each row.
INSTANTIATE_TEST_SUITE_P(HelpLinks, LowerCaseOnlyLatinCapitals,
                         ::testing::ValuesIn(LowerCaseOnlyLatinCapitalsCases),
                         CaseName<LowerCaseOnlyLatinCapitalsCase>);

TEST(HelpLinks, BuildTheTargetsAsTheProgramDefinesThem)
{
    // The site target is the http scheme followed by the address, lowered by the same rule.
    EXPECT_EQ(siteTarget(QStringLiteral("Quillory.Example.org")),
              QStringLiteral("http://quillory.example.org"));
    // Only the address is lowered. The subject keeps its case and its double blank, with no
    // escaping yet.
    EXPECT_EQ(mailTarget(QStringLiteral("Author@Example.org"), QStringLiteral("Quillory  ver 1.0")),
              QStringLiteral("mailto:author@example.org?subject=Quillory  ver 1.0"));
}

TEST(HelpLinks, EscapeTheBlanksOfTheSubjectOnly)
{
    const QUrl url = linkUrl(
        mailTarget(QStringLiteral("Author@Example.org"), QStringLiteral("Quillory  ver 1.0")));
    ASSERT_TRUE(url.isValid());
    // Fully encoded, each blank of the subject becomes %20, both blanks of the pair included,
    // while the address part is untouched.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:author@example.org?subject=Quillory%20%20ver%201.0"));
    // Decoding the subject gives back the original text, so the escaping loses nothing.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Quillory  ver 1.0"));

    // A target with no query and no blanks passes through unchanged.
    const QUrl site = linkUrl(siteTarget(QStringLiteral("Quillory.Example.org")));
    EXPECT_EQ(site.toString(QUrl::FullyEncoded), QStringLiteral("http://quillory.example.org"));
}

} // namespace
