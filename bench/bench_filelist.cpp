// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of reading a file list of 100,000 names, against a bare readdir loop over the same
// folder timed in the same iterations.
#include "common/BigFolder.h"
#include "controls/FileListModel.h"
#include "controls/FolderReader.h"
#include "controls/ListedFiles.h"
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

// A list's read as a keystroke does it: enumerate, find the listing the lists already hold
// (the names, and the files' order, are known from earlier reads), match and list all rows.
std::shared_ptr<const ListedFiles> listedFiles(const FolderReader &reader, const QString &mask,
                                               const std::shared_ptr<NameOrder> &order)
{
    const std::string &folder = folderOf(FileCount);
    auto rows =
        ListedFiles::select(FolderNames::share(folder, reader.listing(folder)), mask, order, 64);
    rows->complete();
    return rows;
}

void BM_Reader(benchmark::State &state)
{
    const FolderReader reader;
    const auto order = std::make_shared<NameOrder>(Russian);
    const auto held = listedFiles(reader, AllFiles, order);
    runAgainstRaw(state, 6,
                  [&] { benchmark::DoNotOptimize(listedFiles(reader, AllFiles, order)); });
}

void BM_ReaderTwoPieceMask(benchmark::State &state)
{
    const FolderReader reader;
    const auto order = std::make_shared<NameOrder>(Russian);
    const auto held = listedFiles(reader, AllFiles, order);
    runAgainstRaw(state, 6,
                  [&] { benchmark::DoNotOptimize(listedFiles(reader, "*.JPG;ф*", order)); });
}

// The first read of a folder whose names are all new, sorted whole: every name's collation key
// is made. (A list shows its first rows before this ends.)
void BM_ReaderNewNames(benchmark::State &state)
{
    const FolderReader reader;
    auto order = std::make_shared<NameOrder>(Russian);
    bigfolder::runAgainstRaw(
        state, folderOf(FileCount), 6,
        [&] { benchmark::DoNotOptimize(listedFiles(reader, AllFiles, order)); },
        [&] { order = std::make_shared<NameOrder>(Russian); });
}

// The first rows of a folder whose names are all new, as a list shows them before the rest is
// sorted: enumerate, match, and find the leading rows.
void BM_ReaderNewNamesLeadingRows(benchmark::State &state)
{
    const FolderReader reader;
    auto order = std::make_shared<NameOrder>(Russian);
    const std::string &folder = folderOf(FileCount);
    bigfolder::runAgainstRaw(
        state, folder, 6,
        [&] {
            benchmark::DoNotOptimize(
                ListedFiles::select(reader.listing(folder), AllFiles, order, 64));
        },
        [&] { order = std::make_shared<NameOrder>(Russian); });
}

// A keystroke's read phase by phase, as TFileListBox does it: where its time goes. The model
// phase is the reset of a shown list's model and the events that follow it.
void BM_ReaderSplit(benchmark::State &state)
{
    const FolderReader reader;
    const auto order = std::make_shared<NameOrder>(Russian);
    const QString mask = state.range(0) ? QStringLiteral("*.JPG;ф*") : AllFiles;
    const std::string &folder = folderOf(FileCount);
    const auto held = listedFiles(reader, AllFiles, order);
    FileListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(148, 69);
    view.show();
    std::vector<double> enumerate, share, match, reset;
    runAgainstRaw(state, 6, [&] {
        const double start = threadSeconds();
        auto fresh = reader.listing(folder);
        const double enumerated = threadSeconds();
        SharedListing names = FolderNames::share(folder, std::move(fresh));
        const double shared = threadSeconds();
        auto rows = ListedFiles::select(std::move(names), mask, order, 64);
        const double matched = threadSeconds();
        model.setRows(std::move(rows));
        QApplication::processEvents();
        reset.push_back(threadSeconds() - matched);
        match.push_back(matched - shared);
        share.push_back(shared - enumerated);
        enumerate.push_back(enumerated - start);
    });
    state.counters["enumerate_cpu_ms"] = median(enumerate) * 1e3;
    state.counters["share_cpu_ms"] = median(share) * 1e3;
    state.counters["match_cpu_ms"] = median(match) * 1e3;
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
BENCHMARK(BM_ReaderNewNamesLeadingRows)->Unit(benchmark::kMillisecond)->MinTime(2);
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
