// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Building the main window in a folder of 100,000 files, as the program starts there: both
// panes read the folder before the window shows. Timed against one bare readdir loop over the
// same folder, and the process's peak memory once the first window is shown and painted.
// What a user sees, painting and event delivery included: from the window's construction to
// the first paint of its file lists, against a bare readdir and an empty window shown and
// painted; from a keystroke in the mask field to the list's next paint, against one readdir (at
// 100,000 and at 1,000,000 files); from a file added to or removed from the shown folder by
// someone else to the list's next paint, against one readdir.
// A run of 100,000 files from the window's start button (repainting, the source list following
// the run, both lists read again at the end), against the engine's run of the same files alone.
#include "common/BigFolder.h"
#include "controls/ChangeCoalescer.h"
#include "controls/FolderWatch.h"
#include "controls/QuilloryApplication.h"
#include "controls/TFileListBox.h"
#include "engine/run/BatchRun.h"
#include "engine/system/EnginePlaces.h"
#include "support/OffscreenByDefault.h"
#include "ui/Unit1.h"

#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int FileCount = 100000;

std::string benchFolder;
// Folders of mixed names by their number of files, besides benchFolder: made on first use.
std::map<int, std::string> otherFolders;
double peakAfterFirstWindowBuiltMb = 0;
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
    state.counters["peak_after_first_window_built_mb"] = peakAfterFirstWindowBuiltMb;
    state.counters["peak_after_first_window_mb"] = peakAfterFirstWindowMb;
}

BENCHMARK(BM_MainWindowBuild)->Unit(benchmark::kMillisecond)->MinTime(3);

// CPU time of the whole process: work handed to another thread counts too.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts the paint events a widget receives and notes when the last one arrived: work the
// event loop does after that paint (in the same pass) is not the paint's. What probe() tells
// at each paint is kept too, to check that the paint showed what it was to show.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget, std::function<int()> probe = {})
        : m_probe(std::move(probe))
    {
        widget->installEventFilter(this);
    }
    int paints = 0;
    int probed = -1;
    double wallAtPaint = 0, cpuAtPaint = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            wallAtPaint = wallSeconds();
            cpuAtPaint = processSeconds();
            ++paints;
            if (m_probe)
                probed = m_probe();
        }
        return false;
    }

private:
    std::function<int()> m_probe;
};

// Runs the event loop as the program's would, blocking while nothing is pending, until done()
// holds (never sleeping a fixed time, which would add to the wall time); false after 60 s. (The
// overload of processEvents that takes a time never blocks: waiting with it would spin.)
template <typename Done> bool runEventsUntil(Done done)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(std::chrono::seconds(60));
    while (!done()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for a while, as the program's would while the user does nothing.
void idle(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets whatever the event loop still has to do run (layouts, deferred work, deletions).
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Both clocks at once.
struct Stopwatch
{
    double wall = wallSeconds(), cpu = processSeconds();
    void stopInto(std::vector<double> &walls, std::vector<double> &cpus) const
    {
        cpus.push_back(processSeconds() - cpu);
        walls.push_back(wallSeconds() - wall);
    }
    // Stopped when the paint arrived.
    void stopAtPaint(const PaintCounter &painted, std::vector<double> &walls,
                     std::vector<double> &cpus) const
    {
        cpus.push_back(painted.cpuAtPaint - cpu);
        walls.push_back(painted.wallAtPaint - wall);
    }
};

// The median of each iteration's ratio, its baseline measured right after the operation so
// that load coming and going on a shared machine weighs on both alike.
double medianRatio(const std::vector<double> &op, const std::vector<double> &base)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < op.size(); ++i)
        ratios.push_back(op[i] / base[i]);
    return bigfolder::median(ratios);
}

// On process CPU time (x_raw, which a shared machine's other processes hardly move) and on
// wall time (x_raw_wall, which waits in the event loop would show).
void reportRatios(benchmark::State &state, const std::vector<double> &opWall,
                  const std::vector<double> &opCpu, const std::vector<double> &baseWall,
                  const std::vector<double> &baseCpu, double bar)
{
    using bigfolder::median;
    state.counters["op_cpu_ms"] = median(opCpu) * 1e3;
    state.counters["op_wall_ms"] = median(opWall) * 1e3;
    state.counters["raw_cpu_ms"] = median(baseCpu) * 1e3;
    state.counters["raw_wall_ms"] = median(baseWall) * 1e3;
    state.counters["x_raw"] = medianRatio(opCpu, baseCpu);
    state.counters["x_raw_wall"] = medianRatio(opWall, baseWall);
    if (bar > 0)
        state.counters["bar_x_raw"] = bar;
}

template <class T> T *childOf(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        std::abort();
    return found;
}

// Start-up as a user sees it: the main window built in the 100,000-file folder, shown, until
// both file lists have been painted. The baseline: a bare readdir of the folder and an empty
// window of the same size shown until it has been painted.
void BM_StartUpToFirstPaint(benchmark::State &state)
{
    std::vector<double> opWall, opCpu, baseWall, baseCpu, settledCpu;
    for (auto _ : state) {
        const Stopwatch op;
        auto form = std::make_unique<TForm1>();
        auto *sourceList = childOf<TFileListBox>(*form, "FLBox1");
        auto *destinationList = childOf<TFileListBox>(*form, "FLBox2");
        PaintCounter source(sourceList->viewport(), [&] { return sourceList->count(); });
        PaintCounter destination(destinationList->viewport(),
                                 [&] { return destinationList->count(); });
        form->show();
        if (!runEventsUntil([&] { return source.paints > 0 && destination.paints > 0; }) ||
            source.probed != FileCount || destination.probed != FileCount)
            std::abort();
        op.stopAtPaint(source.cpuAtPaint > destination.cpuAtPaint ? source : destination, opWall,
                       opCpu);
        state.PauseTiming();
        // What the window still does once it shows, until it waits for input.
        settle();
        settledCpu.push_back(processSeconds() - op.cpu);
        const QSize size = form->size();
        form.reset();
        settle();
        {
            const Stopwatch base;
            benchmark::DoNotOptimize(bigfolder::rawReaddir(benchFolder));
            QWidget empty;
            empty.resize(size);
            PaintCounter painted(&empty);
            empty.show();
            if (!runEventsUntil([&] { return painted.paints > 0; }))
                std::abort();
            base.stopAtPaint(painted, baseWall, baseCpu);
        }
        settle();
        state.ResumeTiming();
    }
    reportRatios(state, opWall, opCpu, baseWall, baseCpu, 2.0);
    state.counters["to_settled_cpu_ms"] = bigfolder::median(settledCpu) * 1e3;
}

BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(3);

const std::string &folderOf(int fileCount)
{
    if (fileCount == FileCount)
        return benchFolder;
    auto found = otherFolders.find(fileCount);
    if (found == otherFolders.end())
        found = otherFolders.emplace(fileCount, bigfolder::makeFolder(fileCount)).first;
    return found->second;
}

// A keystroke in the source pane's mask field of a shown window, until the file list's next
// paint: one key deletes the mask's last character, the next types it again. First argument 0:
// "*.jpg" and "*.jp"; 1: "*.JPG;ф*" and "*.JPG;ф", a mask that Cyrillic names are matched to;
// 2: as 0 in a folder that changes before each keystroke (a file that the masks leave out comes
// and goes), so every keystroke reads the folder, a new listing to sort. In a folder that has
// not changed, the listing held is filtered again. The second argument: the folder's files. The
// baseline: one bare readdir pass over the folder.
void BM_MaskKeystrokeToPaint(benchmark::State &state)
{
    const bool cyrillic = state.range(0) == 1;
    const bool changing = state.range(0) == 2;
    const std::string &folder = folderOf(int(state.range(1)));
    const std::string changed = folder + "/changed.txt";
    const QString mask = cyrillic ? QStringLiteral("*.JPG;ф*") : QStringLiteral("*.jpg");
    const char retyped = cyrillic ? '*' : 'g';
    std::filesystem::current_path(folder);
    TForm1 form;
    std::filesystem::current_path(benchFolder);
    auto *edit = childOf<QLineEdit>(form, "Edit1");
    auto *list = childOf<TFileListBox>(form, "FLBox1");
    PaintCounter painted(list->viewport(), [&] { return list->count(); });
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !runEventsUntil([&] { return painted.paints > 0; }))
        std::abort();
    edit->setFocus();
    edit->setText(mask.chopped(1));
    settle();
    const int shortCount = list->count();
    edit->setText(mask);
    settle();
    const int fullCount = list->count();
    if (fullCount == shortCount)
        std::abort();
    std::vector<double> opWall, opCpu, baseWall, baseCpu;
    bool shortened = false;
    for (auto _ : state) {
        const int before = painted.paints;
        const Stopwatch op;
        if (shortened)
            QTest::keyClick(edit, retyped);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        // The paint shows the list the keystroke asked for.
        if (!runEventsUntil([&] { return painted.paints > before; }) ||
            painted.probed != (shortened ? fullCount : shortCount))
            std::abort();
        op.stopAtPaint(painted, opWall, opCpu);
        state.PauseTiming();
        shortened = !shortened;
        settle();
        if (changing && (std::filesystem::exists(changed) ? !std::filesystem::remove(changed)
                                                          : !std::ofstream(changed).is_open()))
            std::abort();
        {
            const Stopwatch base;
            benchmark::DoNotOptimize(bigfolder::rawReaddir(folder));
            base.stopInto(baseWall, baseCpu);
        }
        state.ResumeTiming();
    }
    if (edit->text() != mask && edit->text() != mask.chopped(1))
        std::abort();
    reportRatios(state, opWall, opCpu, baseWall, baseCpu, changing ? 0 : 0.5);
    state.counters["items"] = fullCount;
    std::filesystem::remove(changed);
}

BENCHMARK(BM_MaskKeystrokeToPaint)
    ->Args({0, FileCount})
    ->Args({1, FileCount})
    ->Args({2, FileCount})
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// Notes when an object receives a timer event: the watch's, which tells a change.
class TimerWatcher : public QObject
{
public:
    explicit TimerWatcher(QObject *watched) { watched->installEventFilter(this); }
    double wallAtTimer = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            wallAtTimer = wallSeconds();
        return false;
    }
};

// Someone else adds a file to the shown 100,000-file folder, or removes it again, until the
// source list's next paint shows it; both panes show the folder. Each change comes after a quiet
// spell, as a user's does. Process CPU time from the change to that paint (x_raw), and wall time
// from the moment the watch tells the change to the paint (x_raw_wall): the wait before it,
// which gathers what one action changes, is no work; it is told as follow_delay_ms. The
// baseline: one bare readdir pass.
void BM_DiskChangeToPaint(benchmark::State &state)
{
    TForm1 form;
    auto *list = childOf<TFileListBox>(form, "FLBox1");
    PaintCounter painted(list->viewport(), [&] { return list->count(); });
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !runEventsUntil([&] { return painted.paints > 0; }))
        std::abort();
    settle();
    const std::shared_ptr<FolderWatch> watch = FolderWatch::of(benchFolder);
    const TimerWatcher told(watch.get());
    const std::string changed = benchFolder + "/Новое фото.jpg";
    std::vector<double> opWall, opCpu, baseWall, baseCpu, delays;
    int reads = 0;
    QObject::connect(list, &TFileListBox::changed, &form, [&] { ++reads; });
    for (auto _ : state) {
        const bool adding = !std::filesystem::exists(changed);
        const int expected = list->count() + (adding ? 1 : -1);
        const int readsBefore = reads;
        const Stopwatch op;
        if (adding ? !std::ofstream(changed).is_open() : !std::filesystem::remove(changed))
            std::abort();
        if (!runEventsUntil([&] { return painted.probed == expected; }))
            std::abort();
        opCpu.push_back(painted.cpuAtPaint - op.cpu);
        opWall.push_back(painted.wallAtPaint - told.wallAtTimer);
        delays.push_back(told.wallAtTimer - op.wall);
        state.PauseTiming();
        idle(std::chrono::milliseconds(2 * ChangeCoalescer::LeastInterval));
        // One change, one read of the list.
        if (reads != readsBefore + 1)
            std::abort();
        {
            const Stopwatch base;
            benchmark::DoNotOptimize(bigfolder::rawReaddir(benchFolder));
            base.stopInto(baseWall, baseCpu);
        }
        state.ResumeTiming();
    }
    reportRatios(state, opWall, opCpu, baseWall, baseCpu, 1.5);
    state.counters["follow_delay_ms"] = bigfolder::median(delays) * 1e3;
    std::filesystem::remove(changed);
    settle();
}

BENCHMARK(BM_DiskChangeToPaint)->Unit(benchmark::kMillisecond)->MinTime(3);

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
    const double elapsed = seconds([&] { RunBatch(settings, std::move(sources)); });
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
    EnginePlaces::setCurrent({home + "/state/quillory", home + "/data/Trash"});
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
        // Shown and painted, with what the event loop then does, as a user first sees it.
        TForm1 first;
        peakAfterFirstWindowBuiltMb = peakResidentMb();
        PaintCounter painted(childOf<TFileListBox>(first, "FLBox1")->viewport());
        first.show();
        if (!runEventsUntil([&] { return painted.paints > 0; }))
            std::abort();
        settle();
        peakAfterFirstWindowMb = peakResidentMb();
    }
    settle();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(benchFolder);
    for (const auto &[count, folder] : otherFolders)
        std::filesystem::remove_all(folder);
    std::filesystem::remove_all(home);
    return 0;
}
