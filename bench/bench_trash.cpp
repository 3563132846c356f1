// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Trashing files against a raw rename(2) of each into a folder of the same volume, both on
// identical freshly made folders (creation and removal not timed), in the same iteration.
// "ratio" = the Trash's time / the baseline's time (median over the iterations). The Trash
// is a home trash in the scratch folder: HOME points there, and the engine is handed it.
#include "engine/trash/Trash.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Files made for each side in each iteration, and the per-file divisor below: five iterations give
// 5 × 1000 = 5000 files a side.
constexpr int trashedFiles = 1000;

// Each one made repoints HOME and the engine's places at itself, so the Trash sees the most
// recently made home.
class ScratchHome
{
public:
    ScratchHome()
    {
        const char *base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, which is why the
        // string's own buffer is passed.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillory-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a scratch folder");
        m_path = pattern;
        ::setenv("HOME", m_path.c_str(), 1);
        EnginePlaces::setCurrent({m_path + "/state/quillory", m_path + "/data/Trash"});
    }
    // Copies are deleted because each copy's destructor would remove the same folder.
    ScratchHome(const ScratchHome &) = delete;
    ScratchHome &operator=(const ScratchHome &) = delete;
    ~ScratchHome()
    {
        // Errors are swallowed so that the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// Returns full paths in creation order, e.g. i = 7 gives folder + "/000007.jpg"; any open failure
// throws.
std::vector<std::string> createFiles(const std::string &folder, int count)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "/%06d.jpg", i);
        paths.push_back(folder + name);
        const int fd = ::open(paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot create " + paths.back());
        ::close(fd);
    }
    return paths;
}

// The sync runs before the clock starts, so writeback of the freshly made files is not charged to
// the body.
template <typename Body> double timed(Body body)
{
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The target folder sits in the same scratch home, so each rename stays on one volume.
double baselineRenames()
{
    ScratchHome home;
    const auto files = createFiles(home.path() + "/src", trashedFiles);
    std::filesystem::create_directories(home.path() + "/trash");
    // The substr keeps the leading slash, so "/src/000007.jpg" goes to "/trash/000007.jpg".
    return timed([&] {
        for (const auto &file : files)
            ::rename(file.c_str(), (home.path() + "/trash" + file.substr(file.rfind('/'))).c_str());
    });
}

double trashAll()
{
    ScratchHome home;
    const auto files = createFiles(home.path() + "/src", trashedFiles);
    // The Trash is built inside the timed body, so its setup counts towards the Trash's time.
    return timed([&] {
        Trash trash;
        for (const auto &file : files) {
            if (trash.moveToTrash(file) != 0)
                throw std::runtime_error("cannot trash " + file);
        }
    });
}

void BM_TrashFiles(benchmark::State &state)
{
    std::vector<double> ratios;
    double trashTotal = 0, baselineTotal = 0;
    for (auto _ : state) {
        // Both sides build and remove their own homes inside these calls, outside the timed
        // bodies.
        const double baseline = baselineRenames();
        const double trash = trashAll();
        ratios.push_back(trash / baseline);
        trashTotal += trash;
        baselineTotal += baseline;
        // Manual time reports the Trash side alone as the iteration's time.
        state.SetIterationTime(trash);
    }
    std::sort(ratios.begin(), ratios.end());
    const auto middle = ratios.size() / 2;
    // With an odd count the middle value is taken, with an even count the two middle values are
    // averaged; five ratios give index 2.
    state.counters["ratio"] =
        ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    const double files = double(ratios.size()) * trashedFiles;
    // Totals over all iterations, e.g. 0.5 s over 5000 files gives 100 µs per file.
    state.counters["baseline_us_per_file"] = baselineTotal / files * 1e6;
    state.counters["trash_us_per_file"] = trashTotal / files * 1e6;
}

} // namespace

BENCHMARK(BM_TrashFiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
