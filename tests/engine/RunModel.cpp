// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunModel.h"

#include "engine/plan/NameRule.h"

#include <set>
#include <utility>

// When the run ignores case, only the ASCII letters A to Z are lowered, byte by byte, so "X1" and
// "x1" both fold to "x1" while every other byte, including any non-ASCII letter, stays as it is.
std::string FoldName(const ModelRun &run, const std::string &name)
{
    if (!run.caseInsensitive)
        return name;
    std::string folded = name;
    for (auto &c : folded)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return folded;
}

// The rule's count is the number of listings, and position k gets the number start + k. Names are
// compared only in folded form, so two spellings of one name stand for one file here.
ModelOutcome ExpectedOutcome(const ModelRun &run)
{
    TNameRule rule;
    rule.Prefix = run.prefix;
    rule.Start = run.start;
    rule.Count = std::int32_t(run.sources.size());
    std::map<std::string, std::string> before;
    for (const auto &[name, content] : run.files)
        before[FoldName(run, name)] = content;
    ModelOutcome expected;
    std::set<std::string> gone;
    std::vector<std::pair<std::string, std::string>> arrivals; // folded target, content
    for (std::size_t k = 0; k < run.sources.size(); ++k) {
        const auto target = MakeNewFileName(rule, run.start + std::int64_t(k), run.sources[k]);
        const auto source = FoldName(run, run.sources[k]);
        // A listing is skipped when its name held nothing at the start, or when an earlier move at
        // a lower position already took that file away.
        if (!before.count(source) || gone.count(source)) {
            expected.outcomes += 'S';
        } else if (source == FoldName(run, target)) {
            expected.outcomes += run.deleteSource && run.sources[k] != target ? 'M' : 'L';
        } else {
            expected.outcomes += run.deleteSource ? 'M' : 'C';
            // The content comes from what the source name held before the run, not from anything
            // an earlier position brought to it.
            arrivals.emplace_back(FoldName(run, target), before.at(source));
            if (run.deleteSource)
                gone.insert(source);
        }
    }
    // Removals come before arrivals, so a name that a move emptied and a later position filled
    // keeps the new content. For example, moving 1 to 2 and 2 to 3 removes both names, then leaves
    // 2 with 1's content and 3 with 2's content.
    expected.files = before;
    for (const auto &name : gone)
        expected.files.erase(name);
    for (const auto &[target, content] : arrivals)
        expected.files[target] = content;
    return expected;
}

ModelRun MakeRandomRun(std::mt19937 &random, bool caseInsensitive)
{
    // Each call draws once, so chance(30) is true about 30 times in 100.
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    ModelRun run;
    run.caseInsensitive = caseInsensitive;
    run.deleteSource = chance(50);
    run.prefix = chance(50) ? "x" : "";
    run.start = 1 + std::int32_t(random() % 3);
    const auto spelling = [&](int number) {
        const char *letter = run.prefix.empty() ? "" : chance(50) ? "X" : "x";
        return letter + std::to_string(number);
    };
    int content = 0;
    for (int number = 1; number <= 6; ++number) {
        // Where case counts, x1 and X1 may both be there.
        for (int copies = chance(30) && !caseInsensitive ? 2 : 1; copies > 0; --copies) {
            if (chance(65))
                run.files.emplace(spelling(number), "c" + std::to_string(content++));
        }
    }
    // From one to six listings, each naming one of the numbers 1 to 6. Names listed twice and
    // names with no file come up often.
    const auto count = 1 + random() % 6;
    for (std::size_t k = 0; k < count; ++k)
        run.sources.push_back(spelling(1 + int(random() % 6)));
    return run;
}

std::string Describe(const ModelRun &run)
{
    std::string text = run.deleteSource ? "move" : "copy";
    text += run.caseInsensitive ? ", ignoring case" : "";
    text += ", start " + std::to_string(run.start) + ", prefix '" + run.prefix + "', files:";
    for (const auto &[name, content] : run.files)
        text += " " + name;
    text += ", sources:";
    for (const auto &name : run.sources)
        text += " " + name;
    return text;
}
