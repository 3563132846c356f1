// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reading a file list of 100,000 names, against a bare readdir loop over the same
// folder timed in the same iterations.
#include "common/BigFolder.h"
#include "controls/FolderReader.h"
#include "controls/MaskMatcher.h"
#include "controls/TFileListBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using bigfolder::median;
using bigfolder::threadSeconds;

constexpr int FileCount = 100000;
const QString AllFiles = QStringLiteral("*.*");

// Folders of mixed names by their number of files, made on first use.
std::map<int, std::string> benchFolders;

const std::string &folderOf(int fileCount)
{
    auto found = benchFolders.find(fileCount);
    if (found == benchFolders.end())
        found = benchFolders.emplace(fileCount, bigfolder::makeFolder(fileCount)).first;
    return found->second;
}

template <typename Op> void runAgainstRaw(benchmark::State &state, double bar, Op op)
{
    bigfolder::runAgainstRaw(state, folderOf(FileCount), bar, op);
}

NameCollation russian()
{
    return NameCollation(QLocale("ru_RU"));
}

void BM_RawReaddir(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bigfolder::rawReaddir(folderOf(FileCount)));
}

// Enumerate, filter, match and sort: what the list needs before it can show anything.
void BM_Reader(benchmark::State &state)
{
    const FolderReader reader;
    const NameCollation collation = russian();
    runAgainstRaw(state, 6, [&] {
        benchmark::DoNotOptimize(reader.readFiles(folderOf(FileCount), AllFiles, collation));
    });
}

void BM_ReaderTwoPieceMask(benchmark::State &state)
{
    const FolderReader reader;
    const NameCollation collation = russian();
    runAgainstRaw(state, 6, [&] {
        benchmark::DoNotOptimize(reader.readFiles(folderOf(FileCount), "*.JPG;ф*", collation));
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
        std::vector<FolderEntry> entries = reader.entries(folderOf(FileCount));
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

// One keystroke in the mask field: the whole re-read, model reset and relayout included, in a
// folder of as many files as the argument says.
void BM_FileListReread(benchmark::State &state)
{
    const std::string &folder = folderOf(int(state.range(0)));
    TFileListBox list;
    list.resize(148, 69);
    list.setDirectory(folder);
    list.show();
    QApplication::processEvents();
    bigfolder::runAgainstRaw(state, folder, 8, [&] {
        list.Update();
        QApplication::processEvents();
    });
    state.counters["items"] = list.count();
}

BENCHMARK(BM_RawReaddir)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderTwoPieceMask)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FileListReread)->Arg(FileCount)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The program's users collate in Russian.
    QLocale::setDefault(QLocale("ru_RU"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[count, folder] : benchFolders)
        std::filesystem::remove_all(folder);
    return 0;
}
