// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Building the main window in a folder of 100,000 files, as the program starts there: both
// panes read the folder before the window shows. Timed against one bare readdir loop over the
// same folder, and the process's peak memory once the first window is built.
// A run of 100,000 files from the window's start button (repainting, the source list following
// the run, both lists read again at the end), against the engine's run of the same files alone.
#include "common/BigFolder.h"
#include "controls/QuilloryApplication.h"
#include "engine/run/BatchRun.h"
#include "support/OffscreenByDefault.h"
#include "ui/Unit1.h"

#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FileCount = 100000;

std::string benchFolder;
double peakAfterFirstWindowMb = 0;

// VmHWM of /proc/self/status, in MiB.
double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_MainWindowBuild(benchmark::State &state)
{
    std::optional<TForm1> form;
    bigfolder::runAgainstRaw(
        state, benchFolder, 6, [&] { form.emplace(); }, [&] { form.reset(); });
    state.counters["peak_after_first_window_mb"] = peakAfterFirstWindowMb;
}

BENCHMARK(BM_MainWindowBuild)->Unit(benchmark::kMillisecond)->MinTime(3);

constexpr int RunFileCount = 100000;

// A fresh folder of empty files f0 ... f99999 under the temp folder.
std::string numberedFolder()
{
    std::string path =
        (std::filesystem::temp_directory_path() / "quillory-bench-run-XXXXXX").string();
    if (!mkdtemp(path.data()))
        std::abort();
    for (int i = 0; i < RunFileCount; ++i)
        close(open((path + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    return path;
}

template <typename Body> double seconds(Body body)
{
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The start button renames every file in place under the prefix "g" (no collisions).
double windowRun()
{
    const std::string folder = numberedFolder();
    std::filesystem::current_path(folder);
    double elapsed = 0;
    {
        TForm1 form;
        form.findChild<QLineEdit *>(QStringLiteral("Edit_Simv"))->setText(QStringLiteral("g"));
        elapsed = seconds([&] { form.But_StartClick(); });
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return elapsed;
}

// The same run handed straight to the engine: same names, same order, same rule.
double engineRun()
{
    const std::string folder = numberedFolder();
    std::vector<std::string> sources;
    for (int i = 0; i < RunFileCount; ++i)
        sources.push_back(folder + "/f" + std::to_string(i));
    std::sort(sources.begin(), sources.end());
    TBatchSettings settings;
    settings.Rule.Prefix = "g";
    settings.Rule.Start = 1;
    settings.Rule.Count = RunFileCount;
    settings.DestFolder = folder + "/";
    settings.DeleteSource = true;
    const double elapsed = seconds([&] { RunBatch(settings, sources); });
    std::filesystem::remove_all(folder);
    return elapsed;
}

// Alternating which goes first; the ratio is the median of the iterations' ratios, so one
// disturbed iteration on a shared machine does not decide it.
void BM_RunFromWindowAgainstEngine(benchmark::State &state)
{
    std::vector<double> ratios;
    bool windowFirst = true;
    for (auto _ : state) {
        const double first = windowFirst ? windowRun() : engineRun();
        const double second = windowFirst ? engineRun() : windowRun();
        const double window = windowFirst ? first : second;
        const double engine = windowFirst ? second : first;
        ratios.push_back(window / engine);
        state.SetIterationTime(window);
        windowFirst = !windowFirst;
    }
    std::sort(ratios.begin(), ratios.end());
    const auto middle = ratios.size() / 2;
    state.counters["x_engine"] =
        ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    state.counters["bar_x_engine"] = 1.2;
}

BENCHMARK(BM_RunFromWindowAgainstEngine)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenUnlessTold();
    // Nothing of the user's own: the window's start-up may look at HOME and the XDG folders.
    const std::string home = (std::filesystem::temp_directory_path() /
                              ("quillory-bench-home-" + std::to_string(getpid())))
                                 .string();
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    int qtArgc = 1;
    QuilloryApplication app(qtArgc, argv);
    // The program's users collate in Russian.
    QLocale::setDefault(QLocale("ru_RU"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchFolder = bigfolder::makeFolder(FileCount);
    // The window starts in the working folder, as the program does where it is started.
    std::filesystem::current_path(benchFolder);
    {
        const TForm1 first;
        peakAfterFirstWindowMb = peakResidentMb();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(benchFolder);
    std::filesystem::remove_all(home);
    return 0;
}
