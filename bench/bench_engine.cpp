// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The run against raw system-call loops, each pair measured in the same iteration on
// identical freshly made folders (creation and removal not timed). Each case reports
// "ratio" = the engine's time / the baseline's time. Runs write their journal, keep their history
// and trash replaced files in a scratch home (HOME points there, and the engine is handed its
// places there), never the user's. The move across volumes goes to an ext4 image mounted in a
// private mount namespace where the bench may mount one (as root), else to a tmpfs, else it is
// skipped; it says which.
#include "common/ScratchFolder.h"
#include "engine/journal/RunJournal.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/BatchRecord.h"
#include "engine/run/BatchRun.h"
#include "engine/run/PosixFileSystem.h"
#include "engine/run/RunSession.h"
#include "engine/undo/RunUndo.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int manyFiles = 100000;

// Names that sort as they are numbered: f000000, f000001, ...
std::vector<std::string> numberedPaths(const std::string &folder, const char *prefix, int count,
                                       int first = 0)
{
    std::vector<std::string> paths;
    paths.reserve(count);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%06d", prefix, first + i);
        paths.push_back(folder + "/" + name);
    }
    return paths;
}

void createFiles(const std::vector<std::string> &paths, std::size_t size)
{
    const std::string content(size, 'q');
    for (const auto &path : paths) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.data(), size) != ssize_t(size))
            throw std::runtime_error("cannot create " + path);
        ::close(fd);
    }
}

// Each side starts on a settled disk. Removing a folder of 100,000 files (the previous side's)
// leaves work that one sync does not finish: the next commit pays it, about 30 ms here, and
// only the side that flushes would. A second sync takes it outside the timing.
template <typename Body> double timed(Body body)
{
    ::sync();
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void rawRenameLoop(const std::vector<std::string> &from, const std::vector<std::string> &to)
{
    for (std::size_t i = 0; i < from.size(); ++i)
        ::rename(from[i].c_str(), to[i].c_str());
}

// copy_file_range, and read and write where the kernel refuses it between two volumes.
void rawCopyLoop(const std::vector<std::string> &from, const std::vector<std::string> &to)
{
    static std::vector<char> buffer(std::size_t(1) << 17);
    for (std::size_t i = 0; i < from.size(); ++i) {
        const int in = ::open(from[i].c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(to[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ssize_t copied;
        while ((copied = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0)) >
               0) {
        }
        if (copied < 0) {
            ssize_t got;
            while ((got = ::read(in, buffer.data(), buffer.size())) > 0) {
                if (::write(out, buffer.data(), std::size_t(got)) != got)
                    throw std::runtime_error("cannot write " + to[i]);
            }
        }
        ::close(in);
        ::close(out);
    }
}

// One flush of the volume that holds folder: what makes the raw copies durable.
void syncVolume(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(fd);
    ::close(fd);
}

// The bench's own home, so that no run reaches the user's state folder or Trash.
class ScratchHome
{
public:
    ScratchHome()
    {
        ::setenv("HOME", m_folder.path().c_str(), 1);
        EnginePlaces::setCurrent(
            {m_folder.path() + "/state/quillory", m_folder.path() + "/data/Trash"});
    }

private:
    ScratchFolder m_folder;
};

TBatchSettings settingsFor(const std::string &destination, const char *prefix, int start, int count,
                           bool deleteSource)
{
    TBatchSettings settings;
    settings.Rule.Prefix = prefix;
    settings.Rule.Start = start;
    settings.Rule.Count = count;
    settings.DestFolder = destination + "/";
    settings.DeleteSource = deleteSource;
    return settings;
}

// A run as the window starts it: handed the list the window built for it, with its journal,
// and kept for an undo once it ends. A list still needed after is copied in the timing.
void runAsTheWindowDoes(const TBatchSettings &settings, std::vector<std::string> sources)
{
    RunBatch(settings, std::move(sources));
}

// Engine and baseline times of each iteration. The ratio reported is the median of the
// iterations' ratios, so that one disturbed iteration on a shared machine does not decide it.
struct Totals
{
    int count = 0;
    std::vector<double> engine = {}, baseline = {};

    void add(double engineTime, double baselineTime)
    {
        engine.push_back(engineTime);
        baseline.push_back(baselineTime);
    }

    void report(benchmark::State &state) const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < engine.size(); ++i)
            ratios.push_back(engine[i] / baseline[i]);
        std::sort(ratios.begin(), ratios.end());
        const auto middle = ratios.size() / 2;
        state.counters["ratio"] =
            ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
        const auto perFile = [&](const std::vector<double> &times) {
            return std::accumulate(times.begin(), times.end(), 0.0) / times.size() / count * 1e6;
        };
        state.counters["baseline_us_per_file"] = perFile(baseline);
        state.counters["engine_us_per_file"] = perFile(engine);
    }
};

// Baseline: one rename(2) per file to a fresh name, into a folder of its own where asked.
double baselineRenames(int count, bool intoSubfolder)
{
    ScratchFolder folder;
    const auto sources = numberedPaths(folder.path(), "f", count);
    createFiles(sources, 0);
    const auto destination = folder.path() + (intoSubfolder ? "/to" : "");
    std::filesystem::create_directory(destination);
    const auto targets = numberedPaths(destination, "g", count);
    return timed([&] { rawRenameLoop(sources, targets); });
}

// Renames empty files in place, or into a folder beside them on the same volume; start 1
// over files numbered from 0 makes every target the next file's source (a chain), a prefix
// of its own makes no collisions.
void renameAll(benchmark::State &state, const char *prefix, int start, bool intoSubfolder = false)
{
    const auto engineRun = [&] {
        ScratchFolder folder;
        auto sources = numberedPaths(folder.path(), "f", manyFiles);
        createFiles(sources, 0);
        const auto destination = folder.path() + (intoSubfolder ? "/to" : "");
        std::filesystem::create_directory(destination);
        const auto settings = settingsFor(destination, prefix, start, manyFiles, true);
        return timed([&] { runAsTheWindowDoes(settings, std::move(sources)); });
    };
    const auto baseline = [&] { return baselineRenames(manyFiles, intoSubfolder); };
    Totals totals{manyFiles};
    bool engineFirst = true;
    for (auto _ : state) {
        const double baselineBefore = engineFirst ? 0 : baseline();
        const double engine = engineRun();
        totals.add(engine, engineFirst ? baseline() : baselineBefore);
        state.SetIterationTime(engine);
        engineFirst = !engineFirst;
    }
    totals.report(state);
}

void BM_MoveInPlaceNoCollisions(benchmark::State &state)
{
    renameAll(state, "g", 0);
}

void BM_RenumberInPlaceByOne(benchmark::State &state)
{
    renameAll(state, "f", 1);
}

void BM_MoveIntoAnotherFolder(benchmark::State &state)
{
    renameAll(state, "g", 0, true);
}

// Taking back a renumbering of 100,000 files in place, against the run itself.
void BM_UndoRenumberInPlace(benchmark::State &state)
{
    Totals totals{manyFiles};
    for (auto _ : state) {
        ScratchFolder folder;
        const auto sources = numberedPaths(folder.path(), "f", manyFiles);
        createFiles(sources, 0);
        const auto settings = settingsFor(folder.path(), "f", 1, manyFiles, true);
        const double run = timed([&] { RunBatch(settings, sources); });
        const double undo = timed([&] { UndoNewestRun(); });
        if (!std::filesystem::exists(sources.front()))
            state.SkipWithError("the undo left the first file away");
        totals.add(undo, run);
        state.SetIterationTime(undo);
    }
    totals.report(state);
}

// What keeping a run for an undo adds to it: the same renumbering with its history kept and
// without, in turns.
void BM_HistoryKeptByARun(benchmark::State &state)
{
    const auto engineRun = [&](bool keepsHistory) {
        ScratchFolder folder;
        const auto sources = numberedPaths(folder.path(), "f", manyFiles);
        createFiles(sources, 0);
        const auto settings = settingsFor(folder.path(), "f", 1, manyFiles, true);
        PosixFileSystem fs;
        PosixRunSession session(fs, keepsHistory);
        return timed([&] { RunBatch(settings, sources, fs, session); });
    };
    Totals totals{manyFiles};
    bool keptFirst = true;
    for (auto _ : state) {
        const double withoutBefore = keptFirst ? 0 : engineRun(false);
        const double kept = engineRun(true);
        totals.add(kept, keptFirst ? engineRun(false) : withoutBefore);
        state.SetIterationTime(kept);
        keptFirst = !keptFirst;
    }
    totals.report(state);
}

// Copies count files of size bytes into an empty folder; the baseline is durable too: raw
// copies and one flush of the destination's volume. The sources are made once and
// copied once untimed: the first copy after writing them pays for settling them on disk.
void copyInto(benchmark::State &state, int count, std::size_t size)
{
    ScratchFolder sourceFolder;
    const auto sources = numberedPaths(sourceFolder.path(), "f", count);
    createFiles(sources, size);
    {
        ScratchFolder warmUp;
        rawCopyLoop(sources, numberedPaths(warmUp.path(), "g", count));
    }
    const auto engineRun = [&] {
        ScratchFolder destination;
        const auto settings = settingsFor(destination.path(), "g", 0, count, false);
        return timed([&] { runAsTheWindowDoes(settings, sources); });
    };
    const auto baselineRun = [&] {
        ScratchFolder destination;
        const auto targets = numberedPaths(destination.path(), "g", count);
        return timed([&] {
            rawCopyLoop(sources, targets);
            syncVolume(destination.path());
        });
    };
    Totals totals{count};
    bool engineFirst = true;
    for (auto _ : state) {
        const double baselineBefore = engineFirst ? 0 : baselineRun();
        const double engine = engineRun();
        totals.add(engine, engineFirst ? baselineRun() : baselineBefore);
        state.SetIterationTime(engine);
        engineFirst = !engineFirst;
    }
    totals.report(state);
}

void BM_CopyLargeFiles(benchmark::State &state)
{
    copyInto(state, 1000, std::size_t(1) << 20);
}

void BM_CopySmallFiles(benchmark::State &state)
{
    copyInto(state, manyFiles, 1024);
}

// Planning alone (target names, name keys, order) for the renumbering chain, against the
// raw rename loop over as many files.
void BM_PlanOnly(benchmark::State &state)
{
    ScratchFolder folder;
    const auto sources = numberedPaths(folder.path(), "f", manyFiles);
    createFiles(sources, 0);
    const auto settings = settingsFor(folder.path(), "f", 1, manyFiles, true);
    Totals totals{manyFiles};
    for (auto _ : state) {
        PosixFileSystem fs;
        const double engine =
            timed([&] { benchmark::DoNotOptimize(PlanBatch(settings, sources, fs)); });
        totals.add(engine, baselineRenames(manyFiles, false));
        state.SetIterationTime(engine);
    }
    totals.report(state);
}

constexpr int acrossFiles = 10000;

// The other volume of a move across volumes: an ext4 image mounted in a mount namespace of
// this process alone, else a tmpfs there, else none.
class OtherVolume
{
public:
    OtherVolume()
    {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        m_mountPoint = m_folder.path() + "/volume";
        ::mkdir(m_mountPoint.c_str(), 0700);
        const auto image = m_folder.path() + "/volume.img";
        const auto command = "truncate -s 512M " + image + " && mkfs.ext4 -q -F " + image +
                             " >/dev/null 2>&1 && mount -o loop " + image + " " + m_mountPoint +
                             " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            m_kind = "ext4 image";
        } else if (::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", 0, "size=256m") == 0) {
            m_kind = "tmpfs";
        }
    }
    OtherVolume(const OtherVolume &) = delete;
    OtherVolume &operator=(const OtherVolume &) = delete;
    ~OtherVolume()
    {
        if (!m_kind.empty())
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    }

    const std::string &kind() const { return m_kind; }
    const std::string &path() const { return m_mountPoint; }

private:
    ScratchFolder m_folder;
    std::string m_mountPoint;
    std::string m_kind;
};

// Moves 1 KiB files to another volume: durable copies, then the sources go. The baseline
// copies raw, flushes the destination's volume once and removes the sources.
void BM_MoveAcrossVolumesDurable(benchmark::State &state)
{
    static OtherVolume volume;
    if (volume.kind().empty()) {
        state.SkipWithError("no second volume could be mounted");
        return;
    }
    state.SetLabel(volume.kind());
    int round = 0;
    const auto prepare = [&](const char *name) {
        const auto folder = volume.path() + "/" + name + std::to_string(round);
        ::mkdir(folder.c_str(), 0700);
        return folder;
    };
    Totals totals{acrossFiles};
    for (auto _ : state) {
        ++round;
        ScratchFolder engineSources, baselineSources;
        const auto sources = numberedPaths(engineSources.path(), "f", acrossFiles);
        const auto rawSources = numberedPaths(baselineSources.path(), "f", acrossFiles);
        createFiles(sources, 1024);
        createFiles(rawSources, 1024);
        const auto engineFolder = prepare("engine");
        const auto baselineFolder = prepare("baseline");
        const auto settings = settingsFor(engineFolder, "g", 0, acrossFiles, true);
        const double engine = timed([&] { runAsTheWindowDoes(settings, sources); });
        const auto targets = numberedPaths(baselineFolder, "g", acrossFiles);
        const double baseline = timed([&] {
            rawCopyLoop(rawSources, targets);
            syncVolume(baselineFolder);
            for (const auto &source : rawSources)
                ::unlink(source.c_str());
        });
        totals.add(engine, baseline);
        state.SetIterationTime(engine);
        std::error_code ignored;
        std::filesystem::remove_all(engineFolder, ignored);
        std::filesystem::remove_all(baselineFolder, ignored);
    }
    totals.report(state);
}

// Recovery at start-up of a journal whose run got to its end but for removing the journal:
// every file sits at its target. The baseline is one fstatat per target name.
void BM_RecoverNothingToDo(benchmark::State &state)
{
    Totals totals{manyFiles};
    for (auto _ : state) {
        ScratchFolder folder;
        const auto sources = numberedPaths(folder.path(), "f", manyFiles);
        createFiles(sources, 0);
        const auto settings = settingsFor(folder.path(), "g", 0, manyFiles, true);
        PosixFileSystem fs;
        const auto record = RecordBatch(settings, sources, fs);
        RunJournal journal(PosixCalls::system());
        if (journal.create(EnginePlaces::current().stateFolder, record.runId,
                           EncodeRunRecord(record)) != 0) {
            state.SkipWithError("cannot write the journal");
            return;
        }
        journal.keep();
        rawRenameLoop(sources, record.targets);
        const double engine = timed([] { RecoverCutOffRuns(); });
        const double baseline = timed([&] {
            struct stat st;
            for (const auto &target : record.targets)
                ::fstatat(AT_FDCWD, target.c_str(), &st, 0);
        });
        totals.add(engine, baseline);
        state.SetIterationTime(engine);
    }
    totals.report(state);
}

// Leaves text as the journal of runId, as a run that died leaves its journal.
bool writeJournal(const std::string &runId, const std::string &text)
{
    RunJournal journal(PosixCalls::system());
    if (journal.create(EnginePlaces::current().stateFolder, runId, text) != 0)
        return false;
    journal.keep();
    return true;
}

// A journal of the same run whose last source name leaves its folder (".."), sealed again so
// that its checksums hold: only the decode and the checks of the whole record find it, and
// the recovery sets it aside touching no file. The baseline is the recovery of the intact
// journal with nothing to do, on the same folder in the same iteration.
void BM_RefuseCorruptJournal(benchmark::State &state)
{
    Totals totals{manyFiles};
    for (auto _ : state) {
        ScratchFolder folder;
        const auto sources = numberedPaths(folder.path(), "f", manyFiles);
        createFiles(sources, 0);
        const auto settings = settingsFor(folder.path(), "g", 0, manyFiles, true);
        PosixFileSystem fs;
        const auto record = RecordBatch(settings, sources, fs);
        auto corrupt = record;
        corrupt.sources.back() = folder.path() + "/..";
        rawRenameLoop(sources, record.targets);
        const auto journals = EnginePlaces::current().stateFolder;
        const auto journal = journals + "/run-" + record.runId + ".journal";
        if (!writeJournal(record.runId, SealRunRecord(EncodeRunRecordBody(corrupt)))) {
            state.SkipWithError("cannot write the journal");
            return;
        }
        const double engine = timed([] { RecoverCutOffRuns(); });
        std::error_code ignored;
        if (!std::filesystem::remove(journal + ".refused", ignored)) {
            state.SkipWithError("the corrupt journal was not refused");
            return;
        }
        if (!writeJournal(record.runId, EncodeRunRecord(record))) {
            state.SkipWithError("cannot write the journal");
            return;
        }
        const double baseline = timed([] { RecoverCutOffRuns(); });
        if (std::filesystem::exists(journal, ignored)) {
            state.SkipWithError("the intact journal was not recovered");
            return;
        }
        totals.add(engine, baseline);
        state.SetIterationTime(engine);
    }
    totals.report(state);
}

constexpr int trashRunFiles = 10000;
constexpr int trashEvery = 10;

// Renames in place where every tenth target is an unrelated file, which goes to the home
// Trash. The baseline renames each of those into a folder of the same volume, then every
// source to its target.
void BM_MoveInPlaceReplacingToTrash(benchmark::State &state)
{
    const auto home = std::string(std::getenv("HOME"));
    Totals totals{trashRunFiles};
    for (auto _ : state) {
        // The targets as the run names them, every tenth of them taken by an unrelated file.
        const auto targetsIn = [](const std::string &folder) {
            const auto settings = settingsFor(folder, "g", 0, trashRunFiles, true);
            std::vector<std::string> targets;
            for (int i = 0; i < trashRunFiles; ++i)
                targets.push_back(folder + "/" + MakeNewFileName(settings.Rule, i, "f"));
            return targets;
        };
        const auto prepare = [&](const std::string &folder) {
            createFiles(numberedPaths(folder, "f", trashRunFiles), 0);
            const auto targets = targetsIn(folder);
            std::vector<std::string> unrelated;
            for (int i = 0; i < trashRunFiles; i += trashEvery)
                unrelated.push_back(targets[i]);
            createFiles(unrelated, 1);
            return unrelated;
        };
        ScratchFolder engineFolder, baselineFolder, baselineTrash;
        prepare(engineFolder.path());
        const auto unrelated = prepare(baselineFolder.path());
        const auto sources = numberedPaths(engineFolder.path(), "f", trashRunFiles);
        const auto settings = settingsFor(engineFolder.path(), "g", 0, trashRunFiles, true);
        const double engine = timed([&] { runAsTheWindowDoes(settings, sources); });
        const auto rawSources = numberedPaths(baselineFolder.path(), "f", trashRunFiles);
        const auto rawTargets = targetsIn(baselineFolder.path());
        const auto trashed = numberedPaths(baselineTrash.path(), "g", trashRunFiles / trashEvery);
        const double baseline = timed([&] {
            for (std::size_t i = 0; i < unrelated.size(); ++i)
                ::rename(unrelated[i].c_str(), trashed[i].c_str());
            rawRenameLoop(rawSources, rawTargets);
        });
        std::error_code ignored;
        const auto trashFiles = home + "/data/Trash/files";
        const auto inTrash = std::distance(std::filesystem::directory_iterator(trashFiles, ignored),
                                           std::filesystem::directory_iterator());
        if (inTrash != trashRunFiles / trashEvery) {
            state.SkipWithError("the unrelated files did not reach the Trash");
            return;
        }
        totals.add(engine, baseline);
        state.SetIterationTime(engine);
        std::filesystem::remove_all(home + "/data/Trash", ignored);
    }
    totals.report(state);
}

// Taking back a renaming of 100,000 files in place where every tenth target was an unrelated
// file (10,000 of them), which the undo brings back from the Trash, against the run itself.
void BM_UndoReplacingInPlace(benchmark::State &state)
{
    const auto home = std::string(std::getenv("HOME"));
    Totals totals{manyFiles};
    for (auto _ : state) {
        ScratchFolder folder;
        const auto sources = numberedPaths(folder.path(), "f", manyFiles);
        createFiles(sources, 0);
        const auto settings = settingsFor(folder.path(), "g", 0, manyFiles, true);
        std::vector<std::string> unrelated;
        for (int i = 0; i < manyFiles; i += trashEvery)
            unrelated.push_back(folder.path() + "/" + MakeNewFileName(settings.Rule, i, "f"));
        createFiles(unrelated, 1);
        const double run = timed([&] { RunBatch(settings, sources); });
        const double undo = timed([&] { UndoNewestRun(); });
        std::error_code ignored;
        if (!std::filesystem::exists(sources.front()) ||
            std::filesystem::file_size(unrelated.back(), ignored) != 1) {
            state.SkipWithError("the undo left a file away");
            return;
        }
        totals.add(undo, run);
        state.SetIterationTime(undo);
        std::filesystem::remove_all(home + "/data/Trash", ignored);
    }
    totals.report(state);
}

} // namespace

BENCHMARK(BM_MoveInPlaceNoCollisions)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// Five paired turns for the two with a bar within a tenth of the baseline: the median of three
// moved by up to 0.04 from one run to the next on this disk.
BENCHMARK(BM_RenumberInPlaceByOne)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveIntoAnotherFolder)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLargeFiles)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySmallFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanOnly)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAcrossVolumesDurable)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveInPlaceReplacingToTrash)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRenumberInPlace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoReplacingInPlace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryKeptByARun)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoverNothingToDo)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseCorruptJournal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const ScratchHome home;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
