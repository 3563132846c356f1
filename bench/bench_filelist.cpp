// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reading a file list of 100,000 names, against a bare readdir loop over the same
// folder timed in the same iterations.
#include "common/BigFolder.h"
#include "controls/FileListModel.h"
#include "controls/FolderReader.h"
#include "controls/MaskMatcher.h"
#include "controls/TFileListBox.h"
#include "support/OffscreenByDefault.h"

#include <QApplication>
#include <QListView>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace {

using bigfolder::median;
using bigfolder::threadSeconds;

constexpr int FileCount = 100000;
const QString AllFiles = QStringLiteral("*.*");
const QLocale Russian("ru_RU");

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

void BM_RawReaddir(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bigfolder::rawReaddir(folderOf(FileCount)));
}

// Enumerate, filter, match and sort, as a keystroke does: the names are known from earlier
// reads.
void BM_Reader(benchmark::State &state)
{
    const FolderReader reader;
    NameOrder order{Russian};
    runAgainstRaw(state, 6, [&] {
        benchmark::DoNotOptimize(reader.readFiles(folderOf(FileCount), AllFiles, order));
    });
}

void BM_ReaderTwoPieceMask(benchmark::State &state)
{
    const FolderReader reader;
    NameOrder order{Russian};
    runAgainstRaw(state, 6, [&] {
        benchmark::DoNotOptimize(reader.readFiles(folderOf(FileCount), "*.JPG;ф*", order));
    });
}

// The first read of a folder whose names are all new: every name's collation key is made.
void BM_ReaderNewNames(benchmark::State &state)
{
    const FolderReader reader;
    std::optional<NameOrder> order(std::in_place, Russian);
    bigfolder::runAgainstRaw(
        state, folderOf(FileCount), 6,
        [&] { benchmark::DoNotOptimize(reader.readFiles(folderOf(FileCount), AllFiles, *order)); },
        [&] { order.emplace(Russian); });
}

// A keystroke's read phase by phase, as TFileListBox does it: where its time goes. The model
// phase is the reset of a shown list's model and the events that follow it.
void BM_ReaderSplit(benchmark::State &state)
{
    const FolderReader reader;
    NameOrder order{Russian};
    const QString mask = state.range(0) ? QStringLiteral("*.JPG;ф*") : AllFiles;
    FileListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(148, 69);
    view.show();
    std::vector<double> enumerate, match, sort, reset;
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
        order.sort(listed);
        const double sorted = threadSeconds();
        model.setNames(std::move(listed));
        QApplication::processEvents();
        reset.push_back(threadSeconds() - sorted);
        sort.push_back(sorted - matched);
        match.push_back(matched - enumerated);
        enumerate.push_back(enumerated - start);
    });
    state.counters["enumerate_cpu_ms"] = median(enumerate) * 1e3;
    state.counters["match_cpu_ms"] = median(match) * 1e3;
    state.counters["order_cpu_ms"] = median(sort) * 1e3;
    state.counters["model_cpu_ms"] = median(reset) * 1e3;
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
    bigfolder::runAgainstRaw(state, folder, 2, [&] {
        list.Update();
        QApplication::processEvents();
    });
    state.counters["items"] = list.count();
}

BENCHMARK(BM_RawReaddir)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderTwoPieceMask)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderNewNames)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReaderSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FileListReread)->Arg(FileCount)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[count, folder] : benchFolders)
        std::filesystem::remove_all(folder);
    return 0;
}
