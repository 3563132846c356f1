// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A run as a user meets it: a whole process on a fresh folder, from spawn to reap, against the
// floor (a process that reads the folder, sorts it and renames each file, flushing nothing).
// Each turn makes a fresh folder of 100,000 empty files with mixed names for each side, flushed
// before the timing; the sides take turns going first, and the ratio is the median of the
// turns' own ratios. The engine keeps its state in a scratch home, never the user's.
#include "common/ScratchFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr long files = 100000;

// Names as a camera, an office and a user leave them, a third of them in upper case.
void makeMixedFolder(const std::string &folder)
{
    static const char *const forms[8] = {"Фото_%ld.jpg", "Отчёт_%ld.DOCX", "IMG_%ld.JPG",
                                         "Img_%ld.jpeg", "notes_%ld.txt",  "img_%ld.jpg",
                                         "img_%ld.jpg",  "img_%ld.jpg"};
    std::filesystem::create_directory(folder);
    char name[64];
    for (long i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, forms[i % 8], i);
        const int fd =
            ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot make the bench's files");
        ::close(fd);
    }
    ::sync();
    ::sync();
}

struct Reaped
{
    double seconds = 0;
    long maxResidentKb = 0;
    bool succeeded = false;
};

// The whole process: spawned, run and reaped.
Reaped runProcess(const std::vector<std::string> &args, const std::vector<std::string> &environment)
{
    std::vector<char *> argv, envp;
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    for (const auto &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    Reaped reaped;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return reaped;
    int status = 0;
    struct rusage usage
    {
    };
    if (::wait4(pid, &status, 0, &usage) != pid)
        return reaped;
    reaped.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    reaped.maxResidentKb = usage.ru_maxrss;
    reaped.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return reaped;
}

// This process's environment with the base folders in home.
std::vector<std::string> environmentWithHome(const std::string &home)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("HOME=") && !text.starts_with("XDG_STATE_HOME=") &&
            !text.starts_with("XDG_DATA_HOME="))
            environment.push_back(text);
    }
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_STATE_HOME=" + home + "/state");
    environment.push_back("XDG_DATA_HOME=" + home + "/data");
    return environment;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_WholeRunRenumber(benchmark::State &state)
{
    const ScratchFolder home;
    const auto environment = environmentWithHome(home.path());
    std::vector<double> ratios, floors, runs;
    long floorKb = 0, runKb = 0;
    bool runFirst = false;
    for (auto _ : state) {
        Reaped floor, run;
        for (const bool runNow : {runFirst, !runFirst}) {
            const ScratchFolder work;
            const auto folder = work.path() + "/photos";
            makeMixedFolder(folder);
            const auto tool = runNow ? QUILLORY_RUN_RENUMBER : QUILLORY_FLOOR_RENUMBER;
            (runNow ? run : floor) = runProcess({tool, folder, "p", "1"}, environment);
        }
        if (!floor.succeeded || !run.succeeded) {
            state.SkipWithError("a side did not rename every file");
            return;
        }
        runFirst = !runFirst;
        ratios.push_back(run.seconds / floor.seconds);
        floors.push_back(floor.seconds);
        runs.push_back(run.seconds);
        floorKb = std::max(floorKb, floor.maxResidentKb);
        runKb = std::max(runKb, run.maxResidentKb);
        state.SetIterationTime(run.seconds);
    }
    state.counters["floor_s"] = median(floors);
    state.counters["run_s"] = median(runs);
    state.counters["ratio"] = median(ratios);
    state.counters["floor_peak_MB"] = double(floorKb) / 1024;
    state.counters["run_peak_MB"] = double(runKb) / 1024;
}

} // namespace

BENCHMARK(BM_WholeRunRenumber)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
