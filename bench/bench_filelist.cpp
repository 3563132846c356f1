// The cost of reading a file list of 100,000 names, against a bare readdir loop over the same
// folder timed in the same iterations.
#include "controls/FolderReader.h"
#include "controls/MaskMatcher.h"
#include "controls/TFileListBox.h"

#include <QApplication>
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

// Times op in each iteration and, outside the benchmark's own timing, the raw loop right after
// it; reports the ratio of the two sums.
template <typename Op> void runAgainstRaw(benchmark::State &state, double bar, Op op)
{
    double opSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        op();
        opSeconds += threadSeconds() - start;
        state.PauseTiming();
        const double rawStart = threadSeconds();
        benchmark::DoNotOptimize(rawReaddir(benchFolder));
        rawSeconds += threadSeconds() - rawStart;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["raw_cpu_ms"] = rawSeconds / n * 1e3;
    state.counters["op_cpu_ms"] = opSeconds / n * 1e3;
    state.counters["x_raw"] = opSeconds / rawSeconds;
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

// The split of the reader's time.
void BM_ReaderEnumerate(benchmark::State &state)
{
    const FolderReader reader;
    runAgainstRaw(state, 0, [&] { benchmark::DoNotOptimize(reader.entries(benchFolder)); });
}

void BM_ReaderMatch(benchmark::State &state)
{
    const std::vector<FolderEntry> entries = FolderReader().entries(benchFolder);
    const QString mask = state.range(0) ? QStringLiteral("*.JPG;ф*") : AllFiles;
    runAgainstRaw(state, 0, [&] {
        const MaskMatcher matcher(mask);
        std::vector<std::string> listed;
        for (const auto &entry : entries) {
            if (entry.kind == EntryKind::File && matcher.matchCount(entry.name) > 0)
                listed.push_back(entry.name);
        }
        benchmark::DoNotOptimize(listed);
    });
}

void BM_ReaderSort(benchmark::State &state)
{
    std::vector<std::string> names;
    for (auto &entry : FolderReader().entries(benchFolder))
        names.push_back(std::move(entry.name));
    const NameCollation collation = russian();
    runAgainstRaw(state, 0, [&] {
        std::vector<std::string> copy = names; // the copy costs little next to the sort
        collation.sort(copy);
        benchmark::DoNotOptimize(copy);
    });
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

BENCHMARK(BM_RawReaddir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderTwoPieceMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderEnumerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListReread)->Unit(benchmark::kMillisecond);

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
    benchFolder = makeFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(benchFolder);
    return 0;
}
