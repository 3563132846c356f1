// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MaskMatcher.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// One mask row: the mask as UTF-8 text, the file name as raw bytes that need not be UTF-8, and how
// many of the mask's semicolon-separated pieces must match.
struct MaskCase
{
    std::string name;
    const char *mask;
    std::string file;
    int expected;
};

class MaskMatcherTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskMatcherTest, CountsThePiecesThatMatchAName)
{
    // The mask is decoded from UTF-8 into a QString, while matchCount gets the name as the bytes
    // of a std::string.
    EXPECT_EQ(MaskMatcher(QString::fromUtf8(GetParam().mask)).matchCount(GetParam().file),
              GetParam().expected);
}

// Matching ignores case, Cyrillic included, and the whole name must match. A "?" takes exactly one
// character, also one outside the BMP. A piece ending in ".*" also matches a name without a dot,
// but ".*" alone needs the leading dot. Brackets and backslashes are literal. Empty pieces and
// blanks count as written. Each matching piece adds one, so a repeated piece counts twice.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskMatcherTest,
    ::testing::Values(
        MaskCase{.name = "StarDotStarMatchesANameWithAnExtension",
                 .mask = "*.*",
                 .file = "a.txt",
                 .expected = 1},
        MaskCase{.name = "StarDotStarMatchesANameWithoutADot",
                 .mask = "*.*",
                 .file = "README",
                 .expected = 1},
        MaskCase{.name = "LoneStarMatchesEverything", .mask = "*", .file = "a.b.c", .expected = 1},
        MaskCase{.name = "ExtensionWithoutRegardToCase",
                 .mask = "*.JPG",
                 .file = "photo.jpg",
                 .expected = 1},
        MaskCase{.name = "UpperCaseNameLowerCaseMask",
                 .mask = "*.jpg",
                 .file = "PHOTO.JPG",
                 .expected = 1},
        MaskCase{.name = "OtherExtension", .mask = "*.jpg", .file = "photo.jpeg", .expected = 0},
        MaskCase{.name = "WholeNameMustMatch", .mask = "*.jp", .file = "photo.jpg", .expected = 0},
        MaskCase{.name = "QuestionMarkIsExactlyOneCharacter",
                 .mask = "img?.png",
                 .file = "img1.png",
                 .expected = 1},
        MaskCase{.name = "QuestionMarkNeedsACharacter",
                 .mask = "img?.png",
                 .file = "img.png",
                 .expected = 0},
        MaskCase{.name = "QuestionMarkTakesOnlyOne",
                 .mask = "img?.png",
                 .file = "img12.png",
                 .expected = 0},
        MaskCase{.name = "DotStarTailAlsoMatchesWithoutTheDot",
                 .mask = "readme.*",
                 .file = "README",
                 .expected = 1},
        MaskCase{.name = "DotStarTailWithAnExtension",
                 .mask = "readme.*",
                 .file = "readme.md",
                 .expected = 1},
        MaskCase{
            .name = "DotStarTailAfterAQuestionMark", .mask = "?.*", .file = "a", .expected = 1},
        MaskCase{.name = "DotStarAloneNeedsTheDot", .mask = ".*", .file = "a.txt", .expected = 0},
        MaskCase{
            .name = "DotStarAloneNameWithoutADot", .mask = ".*", .file = "README", .expected = 0},
        MaskCase{.name = "DotStarAloneMatchesANameThatStartsWithTheDot",
                 .mask = ".*",
                 .file = ".profile",
                 .expected = 1},
        MaskCase{.name = "StarInTheMiddle", .mask = "a*z.txt", .file = "abcz.txt", .expected = 1},
        MaskCase{.name = "StarNeedsTheRestToMatch",
                 .mask = "a*z.txt",
                 .file = "abcy.txt",
                 .expected = 0},
        MaskCase{.name = "BracketsAreLiteral", .mask = "[ab].txt", .file = "a.txt", .expected = 0},
        MaskCase{.name = "BracketsMatchThemselves",
                 .mask = "[ab].txt",
                 .file = "[AB].txt",
                 .expected = 1},
        MaskCase{
            .name = "BackslashIsLiteral", .mask = "a\\*.txt", .file = "a\\b.txt", .expected = 1},
        MaskCase{.name = "EmptyMaskMatchesNothing", .mask = "", .file = "a.txt", .expected = 0},
        MaskCase{.name = "EmptyPiecesMatchNothing", .mask = ";;", .file = "a.txt", .expected = 0},
        MaskCase{.name = "TrailingSeparatorAddsNothing",
                 .mask = "*.txt;",
                 .file = "a.txt",
                 .expected = 1},
        MaskCase{.name = "TwoPiecesEachNamingAnExtension",
                 .mask = "*.c;*.h",
                 .file = "main.h",
                 .expected = 1},
        MaskCase{
            .name = "TwoPiecesBothMatching", .mask = "*.txt;a*", .file = "a.txt", .expected = 2},
        MaskCase{.name = "TheSamePieceTwice", .mask = "*.*;*.*", .file = "a", .expected = 2},
        MaskCase{
            .name = "BlanksArePartOfThePiece", .mask = " *.txt", .file = "a.txt", .expected = 0},
        MaskCase{.name = "CyrillicWithoutRegardToCase",
                 .mask = "*.ЖПГ",
                 .file = "фото.жпг",
                 .expected = 1},
        MaskCase{
            .name = "CyrillicQuestionMark", .mask = "?ото.*", .file = "Фото.jpg", .expected = 1},
        MaskCase{
            .name = "CyrillicNameASCIIMask", .mask = "*.TXT", .file = "отчёт.txt", .expected = 1},
        MaskCase{.name = "CyrillicMaskASCIIName", .mask = "ф*", .file = "f.txt", .expected = 0},
        MaskCase{.name = "ANameThatIsNotUTF8StillMatches",
                 .mask = "*.txt",
                 .file = "caf\xe9.txt",
                 .expected = 1},
        MaskCase{.name = "ACharacterOutsideTheBMPIsOneCharacter",
                 .mask = "?.txt",
                 .file = "\xf0\x9f\x98\x80.txt",
                 .expected = 1}),
    [](const auto &info) { return info.param.name; });

// The plain wildcard match a mask's piece means: a star takes any run of characters, found by
// letting the last star take one more character at each mismatch.
bool plainMatch(std::u32string_view pattern, std::u32string_view text)
{
    const auto none = std::u32string_view::npos;
    // starP is the position of the last star seen, or npos if none; starT is the text position
    // from which that star is taking characters.
    std::size_t p = 0, t = 0, starP = none, starT = 0;
    while (t < text.size()) {
        // A star first takes nothing, and where to resume is remembered.
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != none) {
            p = starP + 1;
            t = ++starT;
        } else {
            // With no star to widen, the mismatch is final.
            return false;
        }
    }
    // Trailing stars match the empty rest of the text.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::u32string ucs4(const QString &text)
{
    // Whole code points, so "?" and each comparison cover a full character even outside the BMP.
    const QList<uint> units = text.toUcs4();
    return std::u32string(units.begin(), units.end());
}

// Random one-piece masks of stars, question marks, dots and a few letters, against random
// names of the same characters: whatever a mask's parts are, the match is the plain one.
TEST(MaskMatcher, MatchesAsThePlainWildcardMatch)
{
    const std::vector<QString> maskUnits{"*", "?", ".", "a", "B", "b", "ф", "Ж"};
    const std::vector<QString> nameUnits{".", "a", "A", "b", "ф", "Ф", "ж"};
    // A fixed seed gives the same 20000 cases on every run.
    std::mt19937 random(7);
    const auto pick = [&random](const std::vector<QString> &from, int most) {
        QString text;
        // A length from 0 to most, inclusive.
        for (int n = int(random() % std::uint32_t(most + 1)); n > 0; --n)
            text += from[random() % from.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString mask = pick(maskUnits, 6);
        const QString name = pick(nameUnits, 7);
        // An empty mask matches nothing, while the reference would match it against an empty name.
        if (mask.isEmpty())
            continue;
        // Both sides are case-folded so that the reference ignores case as MaskMatcher does.
        const std::u32string text = ucs4(name.toCaseFolded());
        const std::u32string pattern = ucs4(mask.toCaseFolded());
        // The ".*" tail rule: such a mask also matches what it matches without those two
        // characters. For example, "*.*" fails on "README" plainly, but "*" matches it.
        const bool hasTail = mask.endsWith(QStringLiteral(".*"));
        const bool expected =
            plainMatch(pattern, text) ||
            (hasTail &&
             plainMatch(std::u32string_view(pattern).substr(0, pattern.size() - 2), text));
        // toStdString gives UTF-8 bytes, the form file names reach matchCount in.
        EXPECT_EQ(MaskMatcher(mask).matchCount(name.toStdString()), expected ? 1 : 0)
            << mask.toStdString() << " against " << name.toStdString();
    }
}

} // namespace
