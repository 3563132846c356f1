// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A run killed just before each of its system calls in turn, then the recovery that the
// next start makes: the folders end either as they were (killed before the journal was
// flushed) or as the whole run leaves them, with every replaced file in the Trash and no
// temporary, journal or half-written file anywhere.
#include "CutOff.h"

#include "MountNamespace.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "core/Path.h"
#include "engine/plan/TempName.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/FolderNames.h"
#include "engine/run/PosixFileSystem.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

struct Shape
{
    const char *name;
    std::map<std::string, std::string> sources;     // in the source folder
    std::vector<std::string> list;                  // the source list, in order
    std::map<std::string, std::string> destination; // already in the destination folder
    bool deleteSource = true;
    std::int32_t start = 1;
    bool inPlace = false;
    bool otherVolume = false; // the destination is a tmpfs
    bool exfat = false;       // the source folder is an exFAT volume (FUSE)
    // The kill points tried are killPhase, then every killStride-th after it: a slow row is
    // split into rows of one phase each, which together try every point.
    long killPhase = 0;
    long killStride = 1;
};

// The shape split into stride rows, one for each phase.
std::vector<Shape> inParts(const Shape &shape, long stride)
{
    // Names live as long as the test program: a deque never moves what it holds.
    static std::deque<std::string> names;
    std::vector<Shape> parts;
    for (long phase = 0; phase < stride; ++phase) {
        names.push_back(std::string(shape.name) + "Part" + std::to_string(phase + 1) + "Of" +
                        std::to_string(stride));
        Shape part = shape;
        part.name = names.back().c_str();
        part.killPhase = phase;
        part.killStride = stride;
        parts.push_back(std::move(part));
    }
    return parts;
}

void PrintTo(const Shape &shape, std::ostream *os)
{
    *os << shape.name;
}

// The folders as the user sees them: the Trash by the files it holds and the names of their
// info files (whose dates differ from run to run), the state folder by any journal left. A
// case probe that a run killed while planning left (before any journal) is not counted: a
// later look at that folder's case through its listing removes it.
Files observe(const TrashSandbox &sandbox)
{
    Files seen;
    for (const auto &[path, content] : FilesIn(sandbox.root())) {
        const bool trash = path.find("Trash") != std::string::npos;
        if (path == "exfat.img" || IsStaleProbe(PosixCalls::system(), baseName(path)))
            continue;
        if (path.starts_with("state/quillory/history/")) {
            // Records of ended runs are kept on purpose; a half-written one is litter.
            if (baseName(path).starts_with("."))
                seen["journal left: " + path] = content;
        } else if (path == "state" || path.starts_with("state/")) {
            if (content != FolderMark)
                seen["journal left: " + path] = content;
        } else if ((trash || path == "data") && content == FolderMark) {
            continue;
        } else if (trash && path.ends_with(".trashinfo")) {
            seen[path] = content.starts_with("[Trash Info]\nPath=") ? "info" : "bad info";
        } else {
            seen[path] = content;
        }
    }
    return seen;
}

class CutOffRun
{
public:
    explicit CutOffRun(const Shape &shape) : m_shape(shape)
    {
        const auto source = m_sandbox.folder("src");
        const auto destination = shape.inPlace ? source : m_sandbox.folder("dst");
        if (shape.exfat) {
            if (const auto why = MountExfat(m_sandbox.root() + "/exfat.img", 8 << 20, source);
                !why.empty())
                m_skip = why;
            else
                m_unmount = std::make_unique<ScopedUnmount>(source);
        }
        if (shape.otherVolume) {
            if (const auto why = MountTmpfs(destination, "4m"); !why.empty())
                m_skip = why;
            else
                m_unmount = std::make_unique<ScopedUnmount>(destination);
        }
        for (const auto &[name, content] : shape.sources)
            WriteFile(source + "/" + name, content);
        for (const auto &[name, content] : shape.destination)
            WriteFile(destination + "/" + name, content);
        m_run = MakeDiskRun(source, shape.list, destination, shape.deleteSource, shape.start);
    }

    const std::string &skipped() const { return m_skip; }
    Files seen() const { return observe(m_sandbox); }

    CutOffEnd runUntil(long n) const
    {
        return RunCutOff(n, [this] {
            PosixFileSystem fs(CountedCalls::posix());
            RunBatch(m_run.settings, m_run.sources, fs);
        });
    }

private:
    const Shape &m_shape;
    TrashSandbox m_sandbox;
    std::unique_ptr<ScopedUnmount> m_unmount;
    std::string m_skip;
    DiskRun m_run;
};

class CutOffTest : public testing::TestWithParam<Shape>
{
protected:
    void check()
    {
        Files finished;
        {
            CutOffRun clean(GetParam());
            if (!clean.skipped().empty())
                GTEST_SKIP() << clean.skipped();
            ASSERT_EQ(clean.runUntil(-1), CutOffEnd::Finished);
            finished = clean.seen();
        }
        long killedRuns = 0;
        bool journalWritten = false;
        for (long n = GetParam().killPhase;; n += GetParam().killStride) {
            SCOPED_TRACE("killed before call " + std::to_string(n));
            CutOffRun run(GetParam());
            const auto unchanged = run.seen();
            const auto end = run.runUntil(n);
            ASSERT_NE(end, CutOffEnd::Failed);
            if (end == CutOffEnd::Finished) {
                EXPECT_EQ(run.seen(), finished);
                break;
            }
            ++killedRuns;
            RecoverCutOffRuns();
            const auto after = run.seen();
            // Once a kill point leaves a finished run, the journal was in place: every later
            // one must finish too.
            if (journalWritten || after != unchanged) {
                ASSERT_EQ(after, finished) << "neither unchanged nor finished";
            }
            journalWritten = after != unchanged;
        }
        EXPECT_GT(killedRuns, 10);
    }
};

// The recovery may be cut off as well: the start after it finishes the run all the same.
class CutOffRecoveryTest : public testing::TestWithParam<Shape>
{
protected:
    void nextStartFinishes();
};

void CutOffRecoveryTest::nextStartFinishes()
{
    Files finished;
    {
        CutOffRun clean(GetParam());
        ASSERT_EQ(clean.runUntil(-1), CutOffEnd::Finished);
        finished = clean.seen();
    }
    constexpr long stride = 5;
    for (long n = 1;; n += stride) {
        bool runFinished = false;
        for (long m = GetParam().killPhase;; m += GetParam().killStride) {
            SCOPED_TRACE("run killed before call " + std::to_string(n) + ", recovery before " +
                         std::to_string(m));
            CutOffRun run(GetParam());
            const auto unchanged = run.seen();
            if (run.runUntil(n) == CutOffEnd::Finished) {
                runFinished = true;
                break;
            }
            const auto end = RunCutOff(m, [] { RecoverCutOffRuns(CountedCalls::posix()); });
            ASSERT_NE(end, CutOffEnd::Failed);
            RecoverCutOffRuns();
            const auto after = run.seen();
            if (after != unchanged) {
                ASSERT_EQ(after, finished) << "neither unchanged nor finished";
            }
            if (end == CutOffEnd::Finished)
                break;
        }
        if (runFinished)
            break;
    }
}

TEST_P(CutOffRecoveryTest, NextStartFinishesTheRun)
{
    RunOnScratchVolume([this] { nextStartFinishes(); });
}

TEST_P(CutOffTest, EndsUnchangedOrFinished)
{
    RunOnScratchVolume([this] { check(); });
}

const std::map<std::string, std::string> abc = {{"a", "ca"}, {"b", "cb"}, {"c", "cc"}};
const std::map<std::string, std::string> oneTwoThree = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}};

std::vector<Shape> cutOffShapes()
{
    std::vector<Shape> shapes = {Shape{.name = "RenumberInPlace",
                                       .sources = oneTwoThree,
                                       .list = {"1", "2", "3"},
                                       .destination = {},
                                       .start = 2,
                                       .inPlace = true},
                                 Shape{.name = "MoveIntoAnotherFolder",
                                       .sources = abc,
                                       .list = {"a", "b", "c"},
                                       .destination = {}},
                                 Shape{.name = "MoveAcrossVolumes",
                                       .sources = abc,
                                       .list = {"a", "b", "c"},
                                       .destination = {{"1", "unrelated"}},
                                       .otherVolume = true},
                                 Shape{.name = "Copy",
                                       .sources = abc,
                                       .list = {"a", "b", "c"},
                                       .destination = {},
                                       .deleteSource = false},
                                 Shape{.name = "CopyInPlaceOntoSources",
                                       .sources = oneTwoThree,
                                       .list = {"1", "2", "3"},
                                       .destination = {},
                                       .deleteSource = false,
                                       .start = 2,
                                       .inPlace = true},
                                 Shape{.name = "UnrelatedFileAtTarget",
                                       .sources = abc,
                                       .list = {"a", "b"},
                                       .destination = {{"2", "unrelated"}}},
                                 Shape{.name = "CopyOverUnrelatedFile",
                                       .sources = abc,
                                       .list = {"a", "b"},
                                       .destination = {{"1", "unrelated"}},
                                       .deleteSource = false},
                                 Shape{.name = "Ring",
                                       .sources = oneTwoThree,
                                       .list = {"2", "3", "1"},
                                       .destination = {},
                                       .inPlace = true}};
    // Every look at a FUSE volume is a round trip to its daemon.
    for (auto &part : inParts(Shape{.name = "RenumberOnExfatOverAnUnrelatedFile",
                      .sources = oneTwoThree,
                      .list = {"1"},
                      .destination = {},
                      .start = 2,
                      .inPlace = true,
                      .exfat = true},
                              3))
        shapes.push_back(std::move(part));
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, CutOffTest, testing::ValuesIn(cutOffShapes()),
                         [](const testing::TestParamInfo<Shape> &info) {
                             return std::string(info.param.name);
                         });

// Each kill point of the run meets every kill point of its recovery: the rows are split.
std::vector<Shape> recoveryShapes()
{
    std::vector<Shape> shapes;
    for (const auto &shape : {Shape{.name = "UnrelatedFileAtTarget",
                             .sources = abc,
                             .list = {"a", "b"},
                             .destination = {{"2", "unrelated"}}},
                              Shape{.name = "Ring",
                              .sources = oneTwoThree,
                              .list = {"2", "3", "1"},
                              .destination = {},
                              .inPlace = true}}) {
        for (auto &part : inParts(shape, 3))
            shapes.push_back(std::move(part));
    }
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, CutOffRecoveryTest, testing::ValuesIn(recoveryShapes()),
                         [](const testing::TestParamInfo<Shape> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
