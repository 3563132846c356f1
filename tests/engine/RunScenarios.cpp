// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunScenarios.h"

namespace {

using Files = std::map<std::string, std::string>;

// Three files named by number, so the runs that use them aim at names these files still hold.
const Files oneTwoThree = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}};
// Two files with letter names, which no numbered target takes.
const Files ab = {{"a", "ca"}, {"b", "cb"}};

// Runs whose targets are names still held by sources, so order matters. With start 2, sources 1,
// 2, 3 aim at 2, 3, 4, and moving 1 to 2 before 2 has left would lose c2, yet the expected ending
// keeps every content. A swap or ring has no such order, so one file has to be set aside first. In
// chain into an unrelated file, c3 at target 3 is no longer in the folder afterwards. Scenarios
// without start expect names from 1.
std::vector<RunScenario> chainsAndRings()
{
    // A copy takes each source's content as it was before the run: in copy onto sources not yet
    // copied, 3 gets c2, not the c1 that 2 holds by then, and in copy ring with a second listing,
    // 4 gets c1 although 1 already holds c2. In a vanished file opens a ring, 3 is missing, so the
    // ring 2 to 1, 3 to 2, 1 to 3 becomes a chain and name 2 ends empty.
    return {
        {.name = "renumber up in place",
         .files = oneTwoThree,
         .sources = {"1", "2", "3"},
         .start = 2,
         .outcomes = "MMM",
         .after = {{"2", "c1"}, {"3", "c2"}, {"4", "c3"}}},
        {.name = "renumber down in place",
         .files = {{"2", "c2"}, {"3", "c3"}, {"4", "c4"}},
         .sources = {"2", "3", "4"},
         .outcomes = "MMM",
         .after = {{"1", "c2"}, {"2", "c3"}, {"3", "c4"}}},
        {.name = "swap",
         .files = {{"1", "c1"}, {"2", "c2"}},
         .sources = {"2", "1"},
         .outcomes = "MM",
         .after = {{"1", "c2"}, {"2", "c1"}}},
        {.name = "ring of three",
         .files = oneTwoThree,
         .sources = {"2", "3", "1"},
         .outcomes = "MMM",
         .after = {{"1", "c2"}, {"2", "c3"}, {"3", "c1"}}},
        {.name = "chain into an unrelated file",
         .files = oneTwoThree,
         .sources = {"1", "2"},
         .start = 2,
         .outcomes = "MM",
         .after = {{"2", "c1"}, {"3", "c2"}}},
        {.name = "copy onto sources not yet copied",
         .files = oneTwoThree,
         .sources = {"1", "2", "3"},
         .start = 2,
         .deleteSource = false,
         .outcomes = "CCC",
         .after = {{"1", "c1"}, {"2", "c1"}, {"3", "c2"}, {"4", "c3"}}},
        {.name = "copy swap",
         .files = {{"1", "c1"}, {"2", "c2"}},
         .sources = {"2", "1"},
         .deleteSource = false,
         .outcomes = "CC",
         .after = {{"1", "c2"}, {"2", "c1"}}},
        {.name = "copy ring with a second listing",
         .files = oneTwoThree,
         .sources = {"2", "3", "1", "1"},
         .deleteSource = false,
         .outcomes = "CCCC",
         .after = {{"1", "c2"}, {"2", "c3"}, {"3", "c1"}, {"4", "c1"}}},
        {.name = "a vanished file opens a ring",
         .files = {{"1", "c1"}, {"2", "c2"}},
         .sources = {"2", "3", "1"},
         .outcomes = "MSM",
         .after = {{"1", "c2"}, {"3", "c1"}}},
        {.name = "case-insensitive chain",
         .files = {{"X1", "c1"}, {"X2", "c2"}},
         .sources = {"X1", "X2"},
         .start = 2,
         .prefix = "x",
         .caseInsensitive = true,
         .outcomes = "MM",
         .after = {{"x2", "c1"}, {"x3", "c2"}}},
    };
}

// A source listed more than once: a move acts on it once and later listings are skipped (S), while
// a copy makes one copy per listing. Each listing still uses its number, so in move a file listed
// twice once, 2 stays unused.
std::vector<RunScenario> secondListings()
{
    // When the first listing does not move the file, a later one still can: with 1 listed twice,
    // the first listing's target is the file itself (L) and the second moves it to 2; a folder at
    // 1 makes the first fail (F), and the second takes 2.
    return {
        {.name = "move a file listed twice once",
         .files = ab,
         .sources = {"a", "a"},
         .outcomes = "MS",
         .after = {{"1", "ca"}, {"b", "cb"}}},
        {.name = "copy a file listed twice twice",
         .files = ab,
         .sources = {"a", "a"},
         .deleteSource = false,
         .outcomes = "CC",
         .after = {{"1", "ca"}, {"2", "ca"}, {"a", "ca"}, {"b", "cb"}}},
        {.name = "move with a second listing in a chain",
         .files = oneTwoThree,
         .sources = {"1", "2", "1"},
         .start = 2,
         .outcomes = "MMS",
         .after = {{"2", "c1"}, {"3", "c2"}}},
        {.name = "move with a second listing after a ring",
         .files = oneTwoThree,
         .sources = {"2", "1", "1"},
         .outcomes = "MMS",
         .after = {{"1", "c2"}, {"2", "c1"}, {"3", "c3"}}},
        {.name = "move a file listed twice whose first listing stays",
         .files = {{"1", "c1"}},
         .sources = {"1", "1"},
         .outcomes = "LM",
         .after = {{"2", "c1"}}},
        {.name = "move a file listed twice whose first listing fails",
         .files = ab,
         .sources = {"a", "a"},
         .folders = {"1"},
         .outcomes = "FM",
         .after = {{"2", "ca"}, {"b", "cb"}}},
        {.name = "copy a file listed twice whose first listing fails",
         .files = ab,
         .sources = {"a", "a"},
         .deleteSource = false,
         .folders = {"1"},
         .outcomes = "FC",
         .after = {{"2", "ca"}, {"a", "ca"}, {"b", "cb"}}},
        {.name = "move a file listed twice, first in a ring",
         .files = oneTwoThree,
         .sources = {"2", "3", "1", "1"},
         .outcomes = "MMMS",
         .after = {{"1", "c2"}, {"2", "c3"}, {"3", "c1"}}},
    };
}

// A vanished source still uses its number, so a, gone, b end as 1 and 3. A folder at a target, or
// a prefix naming a subfolder that does not exist, fails that source and leaves its file where it
// was.
std::vector<RunScenario> namesAndFolders()
{
    // A file that is its own target is left in place (L) whether moving or copying. Names that are
    // not UTF-8 pass through as bytes, and the JPG extension comes out in lower case. The expected
    // names are split into two literals because a hex escape would otherwise take the following
    // digit into itself.
    return {
        {.name = "a vanished file uses up its number",
         .files = ab,
         .sources = {"a", "gone", "b"},
         .outcomes = "MSM",
         .after = {{"1", "ca"}, {"3", "cb"}}},
        {.name = "a folder at the target fails",
         .files = ab,
         .sources = {"a", "b"},
         .folders = {"2"},
         .outcomes = "MF",
         .after = {{"1", "ca"}, {"b", "cb"}}},
        {.name = "a file that is its own target stays",
         .files = {{"1", "c1"}},
         .sources = {"1"},
         .outcomes = "L",
         .after = {{"1", "c1"}}},
        {.name = "copy onto itself does nothing",
         .files = {{"1", "c1"}},
         .sources = {"1"},
         .deleteSource = false,
         .outcomes = "L",
         .after = {{"1", "c1"}}},
        {.name = "a case-only rename",
         .files = {{"X1", "c"}},
         .sources = {"X1"},
         .prefix = "x",
         .caseInsensitive = true,
         .outcomes = "M",
         .after = {{"x1", "c"}}},
        {.name = "names that are not UTF-8",
         .files = {{"\xff\xfe.JPG", "c1"}, {"b\xff", "c2"}},
         .sources = {"\xff\xfe.JPG", "b\xff"},
         .prefix = "\xff",
         .outcomes = "MM",
         .after = {{"\xff"
                    "1.jpg",
                    "c1"},
                   {"\xff"
                    "2",
                    "c2"}}},
        {.name = "a missing subfolder in the prefix fails",
         .files = ab,
         .sources = {"a"},
         .prefix = "sub/",
         .outcomes = "F",
         .after = ab},
        {.name = "an existing subfolder in the prefix",
         .files = ab,
         .sources = {"a"},
         .prefix = "sub/",
         .folders = {"sub"},
         .outcomes = "M",
         .after = {{"sub/1", "ca"}, {"b", "cb"}}},
    };
}

} // namespace

// Built once, on the first call, and kept for the program's life, so the reference that ValuesIn
// reads stays valid.
const std::vector<RunScenario> &RunScenarios()
{
    static const std::vector<RunScenario> all = [] {
        std::vector<RunScenario> scenarios;
        // Each group is copied out of the initializer list and appended, so the scenarios keep the
        // order they are written in.
        for (auto part : {chainsAndRings(), secondListings(), namesAndFolders()})
            scenarios.insert(scenarios.end(), part.begin(), part.end());
        return scenarios;
    }();
    return all;
}
