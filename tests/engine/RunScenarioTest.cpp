// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeFileSystem.h"
#include "RunInvariant.h"
#include "RunOnDisk.h"
#include "RunScenarios.h"
#include "engine/run/BatchRun.h"
#include "support/CaseName.h"
#include "support/OutcomeCodes.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Each scenario runs in both places, so one expected ending checks the in-memory file system and a
// real folder alike.
enum class Where { Fake, Disk };

// What a run leaves behind: one outcome code per listed source, in order, and each file's content
// by its bare name.
struct Ending
{
    std::string outcomes;
    Files files;
};

// Every scenario name is joined to this folder, and the trailing slash lets
// substr(fakeFolder.size()) give the bare name back.
const std::string fakeFolder = "/d/";

Ending runOnFake(const RunScenario &s)
{
    FakeFileSystem fs;
    for (const auto &[name, content] : s.files)
        fs.files[fakeFolder + name] = content;
    for (const auto &folder : s.folders)
        fs.folders.insert(fakeFolder + folder);
    fs.caseInsensitive = s.caseInsensitive;
    TBatchSettings settings;
    settings.Rule.Prefix = s.prefix;
    settings.Rule.Start = s.start;
    // Count is the number of listed entries, repeats and vanished names included, so each listing
    // takes a number of its own.
    settings.Rule.Count = std::int32_t(s.sources.size());
    settings.DestFolder = fakeFolder;
    settings.DeleteSource = s.deleteSource;
    std::vector<std::string> sources;
    for (const auto &name : s.sources)
        sources.push_back(fakeFolder + name);

    // Folders go into both snapshots as FolderMark, so the invariant check sees folders as well as
    // files.
    Snapshot before = fs.files;
    for (const auto &folder : fs.folders)
        before[folder] = FolderMark;
    const auto results = RunBatch(settings, sources, fs);
    Snapshot after = fs.files;
    for (const auto &folder : fs.folders)
        after[folder] = FolderMark;
    // The check is given the targets the settings plan for these sources and the fake's own fold
    // for comparing names.
    ExpectRunInvariant(before, after, sources, TargetsOf(settings, sources), s.deleteSource,
                       results, [&fs](const std::string &path) { return fs.fold(path); });
    // Only fs.files is copied out, so folders the scenario made do not show in the ending, just as
    // scenario.after lists none.
    Files files;
    for (const auto &[path, content] : fs.files)
        files[path.substr(fakeFolder.size())] = content;
    return {OutcomeCodes(results), files};
}

// The same scenario in a real temporary folder; unlike the fake run it checks outcomes and files
// but not the invariant.
Ending runOnDisk(const RunScenario &s)
{
    TempFolder folder;
    for (const auto &[name, content] : s.files)
        folder.write(name, content);
    for (const auto &name : s.folders)
        folder.folder(name);
    const auto results =
        MakeDiskRun(folder.path(), s.sources, folder.path(), s.deleteSource, s.start, s.prefix)
            .run();
    Files files;
    // FilesIn reports folders as FolderMark; they are dropped so the disk ending lists files
    // alone, as the fake one does.
    for (const auto &[name, content] : FilesIn(folder.path())) {
        if (content != FolderMark)
            files[name] = content;
    }
    return {OutcomeCodes(results), files};
}

class RunScenarioTest : public ::testing::TestWithParam<std::tuple<RunScenario, Where>>
{
};

TEST_P(RunScenarioTest, EndsWithEveryContentUnderItsPlannedName)
{
    const auto &[scenario, where] = GetParam();
    if (where == Where::Disk && scenario.caseInsensitive)
        GTEST_SKIP() << "a folder of the test's volume tells letter case apart";
    const Ending ending = where == Where::Fake ? runOnFake(scenario) : runOnDisk(scenario);
    EXPECT_EQ(ending.outcomes, scenario.outcomes);
    EXPECT_EQ(ending.files, scenario.after);
}

// Names each instance after its scenario with OnFake or OnDisk appended, so the two runs of one
// scenario are told apart.
std::string rowName(const ::testing::TestParamInfo<std::tuple<RunScenario, Where>> &info)
{
    return CaseName(std::get<RunScenario>(info.param).name) +
           (std::get<Where>(info.param) == Where::Fake ? "OnFake" : "OnDisk");
}

// Combine pairs every scenario with both places, giving two instances per scenario.
INSTANTIATE_TEST_SUITE_P(RunBatch, RunScenarioTest,
                         ::testing::Combine(::testing::ValuesIn(RunScenarios()),
                                            ::testing::Values(Where::Fake, Where::Disk)),
                         rowName);

} // namespace
