// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeFileSystem.h"
#include "RunInvariant.h"
#include "RunModel.h"
#include "RunScenarios.h"
#include "engine/run/BatchRun.h"
#include "support/OutcomeCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace {

Snapshot snapshotOf(const FakeFileSystem &fs)
{
    Snapshot snapshot = fs.files;
    for (const auto &folder : fs.folders)
        snapshot[folder] = FolderMark;
    return snapshot;
}

struct Scenario
{
    const char *name;
    std::map<std::string, std::string> files;
    std::vector<std::string> sources;
    std::int32_t start = 1;
    bool deleteSource = true;
    std::string prefix = {};
    std::set<std::string> extraFolders = {};
    bool caseInsensitive = false;
};

TBatchSettings settingsOf(const Scenario &s)
{
    TBatchSettings settings;
    settings.Rule.Prefix = s.prefix;
    settings.Rule.Start = s.start;
    settings.Rule.Count = std::int32_t(s.sources.size());
    settings.DestFolder = "/d/";
    settings.DeleteSource = s.deleteSource;
    return settings;
}

// Runs a scenario on a fresh fake, checks the invariant and returns the fake afterwards.
std::vector<FileResult> runChecked(const Scenario &s, FakeFileSystem &fs)
{
    fs.files = s.files;
    fs.folders.insert(s.extraFolders.begin(), s.extraFolders.end());
    fs.caseInsensitive = s.caseInsensitive;
    const auto settings = settingsOf(s);
    const auto before = snapshotOf(fs);
    const auto results = RunBatch(settings, s.sources, fs);
    const NameFold fold = [&fs](const std::string &p) { return fs.fold(p); };
    ExpectRunInvariant(before, snapshotOf(fs), s.sources, TargetsOf(settings, s.sources),
                       s.deleteSource, results, fold);
    return results;
}

const std::map<std::string, std::string> oneTwoThree = {
    {"/d/1", "c1"}, {"/d/2", "c2"}, {"/d/3", "c3"}};

// A shared scenario in the fake's folder /d.
Scenario onFake(const RunScenario &shared)
{
    Scenario s{shared.name.c_str(), {}, {}, shared.start, shared.deleteSource, shared.prefix};
    for (const auto &[name, content] : shared.files)
        s.files["/d/" + name] = content;
    for (const auto &name : shared.sources)
        s.sources.push_back("/d/" + name);
    for (const auto &name : shared.folders)
        s.extraFolders.insert("/d/" + name);
    s.caseInsensitive = shared.caseInsensitive;
    return s;
}

TEST(RunBatchOnFake, FailureOfAnyOperationLosesNothingAndLeavesNoTemporary)
{
    for (const auto &shared : RunScenarios()) {
        const Scenario scenario = onFake(shared);
        FakeFileSystem clean;
        const auto cleanOutcomes = OutcomeCodes(runChecked(scenario, clean));
        // Where a position fails anyway, one more failure may change no outcome.
        const bool cleanRunFails = cleanOutcomes.find('F') != std::string::npos;
        for (int n = 0; n < clean.operations; ++n) {
            SCOPED_TRACE(std::string(scenario.name) + ", operation " + std::to_string(n) +
                         " fails");
            FakeFileSystem fs;
            fs.failAt = {n};
            const auto results = runChecked(scenario, fs);
            if (fs.unchangedAnswers == 0 && !cleanRunFails) {
                EXPECT_NE(OutcomeCodes(results), cleanOutcomes);
            }
        }
    }
}

// The ring's file stays where it was, so its second listing moves it.
TEST(RunBatchOnFake, RingThatCannotTurnLeavesItsFileToALaterListing)
{
    // The ring of the first two positions checks both files (ops 0 and 1) and cannot set
    // the first aside (op 2).
    const Scenario scenario = {"", {{"/d/1", "c1"}, {"/d/2", "c2"}}, {"/d/2", "/d/1", "/d/1"}};
    FakeFileSystem fs;
    fs.failAt = {2};
    EXPECT_EQ(OutcomeCodes(runChecked(scenario, fs)), "FFM");
    EXPECT_EQ(fs.files, (std::map<std::string, std::string>{{"/d/2", "c2"}, {"/d/3", "c1"}}));
}

// The swap sets 2.jpg aside (op 2 after the two existence checks), moves 1.jpg to 2.jpg (op 3),
// fails to bring the set-aside file to 1.jpg (op 4) and fails again to move 2.jpg back (op 5).
// The set-aside content then tries its old name (op 6, taken), its target (op 7) and visible
// names beside its old one (from op 8 on); it never stays under its hidden name. A file put
// at 1.jpg once 1.jpg has left it fails op 4 and keeps 2.jpg from going back over it.
TEST(RunBatchOnFake, RingThatCannotTurnBackLeavesNoContentHidden)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> sources = {"/d/2.jpg", "/d/1.jpg"};
        std::set<int> failAt = {};
        std::map<int, std::pair<std::string, std::string>> putAt = {};
        std::map<std::string, std::string> others = {};
        std::string outcomes;
        std::map<std::string, std::string> after;
        int error = EIO;
    };
    const Case cases[] = {
        {.name = "the target has come free",
         .failAt = {4, 5},
         .outcomes = "MM",
         .after = {{"/d/1.jpg", "c2"}, {"/d/2.jpg", "c1"}}},
        {.name = "the target fails too",
         .failAt = {4, 5, 7},
         .outcomes = "FM",
         .after = {{"/d/2 (1).jpg", "c2"}, {"/d/2.jpg", "c1"}}},
        {.name = "the first visible name is taken",
         .failAt = {4, 5, 7},
         .others = {{"/d/2 (1).jpg", "other"}},
         .outcomes = "FM",
         .after = {{"/d/2 (1).jpg", "other"}, {"/d/2 (2).jpg", "c2"}, {"/d/2.jpg", "c1"}}},
        {.name = "a later listing of the set-aside file finds it gone",
         .sources = {"/d/2.jpg", "/d/1.jpg", "/d/2.jpg"},
         .failAt = {4, 5, 7},
         .outcomes = "FMS",
         .after = {{"/d/2 (1).jpg", "c2"}, {"/d/2.jpg", "c1"}}},
        {.name = "a file put at a name the ring left stays",
         .putAt = {{4, {"/d/1.jpg", "someone's"}}},
         .outcomes = "FM",
         .after = {{"/d/1.jpg", "someone's"}, {"/d/2 (1).jpg", "c2"}, {"/d/2.jpg", "c1"}},
         .error = EEXIST},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs;
        fs.files = {{"/d/1.jpg", "c1"}, {"/d/2.jpg", "c2"}};
        fs.files.insert(c.others.begin(), c.others.end());
        fs.failAt = c.failAt;
        fs.putAt = c.putAt;
        TBatchSettings settings;
        settings.DestFolder = "/d/";
        settings.Rule.Count = std::int32_t(c.sources.size());
        const auto results = RunBatch(settings, c.sources, fs);
        EXPECT_EQ(OutcomeCodes(results), c.outcomes);
        EXPECT_EQ(fs.files, c.after);
        if (c.outcomes[0] == 'F') {
            EXPECT_EQ(results[0].error, c.error);
        }
    }
}

// The random run on the fake, its files in /d.
Scenario scenarioOf(const ModelRun &run)
{
    Scenario s{"random", {}, {}, run.start, run.deleteSource, run.prefix};
    s.caseInsensitive = run.caseInsensitive;
    for (const auto &[name, content] : run.files)
        s.files.emplace("/d/" + name, content);
    for (const auto &name : run.sources)
        s.sources.push_back("/d/" + name);
    return s;
}

TEST(RunBatchOnFake, MatchesTheModelOnRandomShapes)
{
    std::mt19937 random(20261213);
    for (int n = 0; n < 20000 && !HasFailure(); ++n) {
        const auto run = MakeRandomRun(random, random() % 2 == 0);
        SCOPED_TRACE(Describe(run));
        FakeFileSystem fs;
        const auto results = runChecked(scenarioOf(run), fs);
        const auto expected = ExpectedOutcome(run);
        EXPECT_EQ(OutcomeCodes(results), expected.outcomes);
        std::map<std::string, std::string> after;
        for (const auto &[path, content] : fs.files)
            after[FoldName(run, path.substr(3))] = content;
        EXPECT_EQ(after, expected.files);
    }
}

TEST(RunBatchOnFake, LosesNothingWhenRandomOperationsFail)
{
    std::mt19937 random(20261214);
    for (int n = 0; n < 20000 && !HasFailure(); ++n) {
        const auto run = MakeRandomRun(random, random() % 2 == 0);
        const auto scenario = scenarioOf(run);
        FakeFileSystem clean;
        runChecked(scenario, clean);
        FakeFileSystem fs;
        for (auto failures = 1 + random() % 3; failures > 0; --failures)
            fs.failAt.insert(int(random() % std::uint32_t(clean.operations)));
        std::string failing;
        for (const int op : fs.failAt)
            failing += " " + std::to_string(op);
        SCOPED_TRACE(Describe(run) + ", failing:" + failing);
        runChecked(scenario, fs);
    }
}

TEST(RunBatchOnFake, ReportsProgressOncePerPosition)
{
    FakeFileSystem fs;
    fs.files = oneTwoThree;
    TBatchSettings settings;
    settings.Rule.Start = 2;
    settings.Rule.Count = 4;
    settings.DestFolder = "/d/";
    std::vector<std::size_t> positions;
    RunBatch(settings, {"/d/1", "/d/2", "/d/3", "/d/gone"}, fs,
             [&](std::size_t position) { positions.push_back(position); });
    EXPECT_THAT(positions, testing::UnorderedElementsAre(0, 1, 2, 3));
}

} // namespace
