// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of many mixed names and the bare readdir loop that list benchmarks measure against.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace bigfolder {

// Russian and Latin names, upper and lower case, a few extensions: what a camera and an office
// leave in a folder.
inline std::string mixedName(int i)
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

// fileCount files of mixed names, 20 hidden files and 20 subfolders, under the temp folder.
inline std::string makeFolder(int fileCount)
{
    namespace fs = std::filesystem;
    std::string path = (fs::temp_directory_path() / "quillory-bench-XXXXXX").string();
    if (!mkdtemp(path.data()))
        std::abort();
    for (int i = 0; i < fileCount; ++i)
        close(open((path + '/' + mixedName(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    for (int i = 0; i < 20; ++i) {
        close(open((path + "/.hidden" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
        fs::create_directory(path + "/Папка " + std::to_string(i));
    }
    return path;
}

// The baseline: names out of readdir, nothing more.
inline std::size_t rawReaddir(const std::string &folder)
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
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double median(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Times op in each iteration and, outside the benchmark's own timing, the raw loop over folder
// right after it, then runs cleanup untimed; reports the ratio of their medians, which bursts
// of load on the machine hardly move.
template <typename Op, typename Cleanup>
void runAgainstRaw(benchmark::State &state, const std::string &folder, double bar, Op op,
                   Cleanup cleanup)
{
    std::vector<double> opSeconds, rawSeconds;
    for (auto _ : state) {
        const double start = threadSeconds();
        op();
        opSeconds.push_back(threadSeconds() - start);
        state.PauseTiming();
        const double rawStart = threadSeconds();
        benchmark::DoNotOptimize(rawReaddir(folder));
        rawSeconds.push_back(threadSeconds() - rawStart);
        cleanup();
        state.ResumeTiming();
    }
    const double opMedian = median(opSeconds), rawMedian = median(rawSeconds);
    state.counters["raw_cpu_ms"] = rawMedian * 1e3;
    state.counters["op_cpu_ms"] = opMedian * 1e3;
    state.counters["x_raw"] = opMedian / rawMedian;
    if (bar > 0)
        state.counters["bar_x_raw"] = bar;
}

template <typename Op>
void runAgainstRaw(benchmark::State &state, const std::string &folder, double bar, Op op)
{
    runAgainstRaw(state, folder, bar, op, [] {});
}

} // namespace bigfolder
