// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Building the main window in a folder of 100,000 files, as the program starts there: both
// panes read the folder before the window shows. Timed against one bare readdir loop over the
// same folder, and the process's peak memory once the first window is built.
#include "common/BigFolder.h"
#include "controls/QuilloryApplication.h"
#include "support/OffscreenByDefault.h"
#include "ui/Unit1.h"

#include <QLocale>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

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
