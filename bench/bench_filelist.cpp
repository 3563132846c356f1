// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reading a file list of 100,000 names, against a bare readdir loop over the same
// folder timed in the same iterations.
#include "controls/FolderReader.h"
#include "controls/MaskMatcher.h"
#include "controls/TFileListBox.h"
#include "support/OffscreenByDefault.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int FileCount = 100000;
const QString AllFiles = QStringLiteral("*.*");

std::string benchFolder;

std::string mixedName(int i)
{
    switch (i % 8) {
    case 0:
        return "Фото_" + std::to_string(i) + ".jpg";
    case 1:
        return "Отчёт " + std::to_string(i) + ".DOCX";
    case 2:
        return "IMG_" + std::to_string(i) + ".JPG";
    case 3:
        return "Img_" + std::to_string(i) + ".jpeg";
    case 4:
        return "notes-" + std::to_string(i) + ".txt";
    default:
        return "img_" + std::to_string(i) + ".jpg";
    }
}

std::string makeFolder()
{
    std::string path = (fs::temp_directory_path() / "quillory-bench-XXXXXX").string();
    if (!mkdtemp(path.data()))
        std::abort();
    for (int i = 0; i < FileCount; ++i)
        close(open((path + '/' + mixedName(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    for (int i = 0; i < 20; ++i) {
        close(open((path + "/.hidden" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
        fs::create_directory(path + "/Папка " + std::to_string(i));
    }
    return path;
}

// The baseline: names out of readdir, nothing more.
std::size_t rawReaddir(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    std::size_t visible = 0;
    while (const dirent *entry = readdir(dir))
        visible += entry->d_name[0] != '.';
    closedir(dir);
    return visible;
}

// CPU time of this thread: the machine is shared, and time spent waiting for other processes
// would blur the ratio.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Times op in each iteration and, outside the benchmark's own timing, the raw loop right after
// it; reports the ratio of their medians, which bursts of load on the machine hardly move.
template <typename Op> void runAgainstRaw(benchmark::State &state, double bar, Op op)
{
    std::vector<double> opSeconds, rawSeconds;
    for (auto _ : state) {
        const double start = threadSeconds();
        op();
        opSeconds.push_back(threadSeconds() - start);
        state.PauseTiming();
        const double rawStart = threadSeconds();
        benchmark::DoNotOptimize(rawReaddir(benchFolder));
        rawSeconds.push_back(threadSeconds() - rawStart);
        state.ResumeTiming();
    }
    const double opMedian = median(opSeconds), rawMedian = median(rawSeconds);
    state.counters["raw_cpu_ms"] = rawMedian * 1e3;
    state.counters["op_cpu_ms"] = opMedian * 1e3;
    state.counters["x_raw"] = opMedian / rawMedian;
    if (bar > 0)
        state.counters["bar_x_raw"] = bar;
}

NameCollation russian()
{
    return NameCollation(QLocale("ru_RU"));
}

void BM_RawReaddir(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawReaddir(benchFolder));
}

// Enumerate, filter, match and sort: what the list needs before it can show anything.
void BM_Reader(benchmark::State &state)
{
    const FolderReader reader;
    const NameCollation collation = russian();
    runAgainstRaw(state, 6, [&] {
        benchmark::DoNotOptimize(reader.readFiles(benchFolder, AllFiles, collation));
    });
}

void BM_ReaderTwoPieceMask(benchmark::State &state)
{
    const FolderReader reader;
    const NameCollation collation = russian();
    runAgainstRaw(state, 6, [&] {
        benchmark::DoNotOptimize(reader.readFiles(benchFolder, "*.JPG;ф*", collation));
    });
}

// The reader again, phase by phase, as selectFiles does it: where its time goes.
void BM_ReaderSplit(benchmark::State &state)
{
    const FolderReader reader;
    const NameCollation collation = russian();
    const QString mask = state.range(0) ? QStringLiteral("*.JPG;ф*") : AllFiles;
    std::vector<double> enumerate, match, sort;
    runAgainstRaw(state, 6, [&] {
        const double start = threadSeconds();
        std::vector<FolderEntry> entries = reader.entries(benchFolder);
        const double enumerated = threadSeconds();
        const MaskMatcher matcher(mask);
        std::vector<std::string> listed;
        listed.reserve(entries.size());
        for (auto &entry : entries) {
            if (entry.kind == EntryKind::File && matcher.matchCount(entry.name) > 0)
                listed.push_back(std::move(entry.name));
        }
        const double matched = threadSeconds();
        collation.sort(listed);
        sort.push_back(threadSeconds() - matched);
        match.push_back(matched - enumerated);
        enumerate.push_back(enumerated - start);
        benchmark::DoNotOptimize(listed);
    });
    state.counters["enumerate_cpu_ms"] = median(enumerate) * 1e3;
    state.counters["match_cpu_ms"] = median(match) * 1e3;
    state.counters["sort_cpu_ms"] = median(sort) * 1e3;
}

// One keystroke in the mask field: the whole re-read, model reset and relayout included.
void BM_FileListReread(benchmark::State &state)
{
    TFileListBox list;
    list.resize(148, 69);
    list.setDirectory(benchFolder);
    list.show();
    QApplication::processEvents();
    runAgainstRaw(state, 8, [&] {
        list.Update();
        QApplication::processEvents();
    });
    state.counters["items"] = list.count();
}

BENCHMARK(BM_RawReaddir)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderTwoPieceMask)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FileListReread)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenUnlessTold();
    QApplication app(argc, argv);
    // The program's users collate in Russian.
    QLocale::setDefault(QLocale("ru_RU"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchFolder = makeFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(benchFolder);
    return 0;
}
