// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// Journals of runs killed half way, damaged the ways a disk, a person or a faulty program
// would, then recovered. A damage to one copy must leave the run finished as from the other;
// a damage sealed into both must be refused or acted on without losing a run's content or
// touching anything outside the run.
#include "CutOff.h"
#include "RecordText.h"
#include "RunOnDisk.h"
#include "TrashSandbox.h"
#include "engine/plan/TempName.h"
#include "engine/recovery/RunRecovery.h"
#include "engine/run/PosixFileSystem.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One scenario of a batch run that the fuzz test kills and damages: the files laid out before the
// run, the order in which the run takes them, and its settings. Seeds of different shapes are far
// apart, so the 75 mutations of one shape never reuse another's seeds.
struct Shape
{
    const char *name;
    std::uint32_t seed; // of the shape's first mutation; each next one takes the next seed
    Files sources;      // in the source folder
    std::vector<std::string> list; // the source list, in order
    Files destination;             // already in the destination folder
    // When false the run copies and leaves its sources in place, as the Copy shape does.
    bool deleteSource = true;
    // The first number handed to MakeDiskRun for the new names.
    std::int32_t start = 1;
    // When true the destination is the source folder itself, so renames happen among the run's own
    // files.
    bool inPlace = false;
};

// Lets GoogleTest print a parameter by its name alone in failure messages, rather than dumping the
// struct's bytes.
void PrintTo(const Shape &shape, std::ostream *os)
{
    *os << shape.name;
}

// A file outside the run that every recovery must leave alone. The inode is kept so that a file
// deleted and written again with the same content is still caught.
struct Sentinel
{
    std::string path;
    std::string content;
    ino_t inode = 0;
};

// Gives 0 when stat fails, so a missing file compares unequal to any recorded inode except one
// that was also missing.
ino_t inodeOf(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// One sandbox with the shape's folders, and files beside them that no recovery may touch:
// in HOME, in a sibling folder under the run's names, in the user's Trash, and in a folder
// shaped like a volume's trash that is no trash.
class Scene
{
public:
    // Lays out the shape's folders and files first and builds the run from them, then writes the
    // sentinels. Building the run first keeps the sentinels out of any state MakeDiskRun reads
    // from the folders.
    explicit Scene(const Shape &shape)
    {
        const auto source = m_sandbox.folder("src");
        // In-place shapes share one folder for sources and destination.
        const auto destination = shape.inPlace ? source : m_sandbox.folder("dst");
        for (const auto &[name, content] : shape.sources)
            WriteFile(source + "/" + name, content);
        for (const auto &[name, content] : shape.destination)
            WriteFile(destination + "/" + name, content);
        m_run = MakeDiskRun(source, shape.list, destination, shape.deleteSource, shape.start);
        const auto trash = m_sandbox.homeTrash();
        for (const auto &[path, content] : std::vector<std::pair<std::string, std::string>>{
                 {m_sandbox.home() + "/keep", "home keep"},
                 {sibling() + "/1", "sibling 1"},
                 {sibling() + "/a", "sibling a"},
                 {sibling() + "/2", "sibling 2"},
                 {fakeTrash() + "info/k.trashinfo", "[Trash Info]\nPath=/k\n"},
                 {trash + "/files/old", "trashed old"},
                 {trash + "/info/old.trashinfo", "[Trash Info]\nPath=/old\n"}}) {
            // The sibling folder and the trash-shaped folder's info folder do not exist yet;
            // create_directories makes them and does nothing for folders already present.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WriteFile(path, content);
            // The inode is read after the write, so it is the identity the file has when the run
            // starts.
            m_sentinels.push_back({path, content, inodeOf(path)});
        }
    }

    std::string root() const { return m_sandbox.root(); }
    // A folder beside the run's folders; its files 1, a and 2 carry names the run itself could
    // produce.
    std::string sibling() const { return root() + "/sib"; }
    std::string homeKeep() const { return m_sandbox.home() + "/keep"; }
    // Ends in a slash so callers append "info/..." or "files/..." directly.
    std::string homeTrash() const { return m_sandbox.homeTrash() + "/"; }
    // Named like a volume's trash for the effective user, yet it lies in the sibling folder, so a
    // recovery that trusts the name alone would act on it.
    std::string fakeTrash() const
    {
        return sibling() + "/.Trash-" + std::to_string(::geteuid()) + "/";
    }
    // tree() drops every path starting with "state", which covers this folder.
    std::string stateFolder() const { return root() + "/state/quillory"; }

    // Runs the batch with counted POSIX calls and cuts it off before call n. The result tells
    // whether it was killed there, finished first, or failed.
    CutOffEnd runUntil(long n) const
    {
        return RunCutOff(n, [this] {
            PosixFileSystem fs(CountedCalls::posix());
            RunBatch(m_run.settings, m_run.sources, fs);
        });
    }

    // The journals in the state folder by kind: "journal" or "refused".
    std::multiset<std::string> journals() const
    {
        // Empty when the state folder does not exist. A multiset, so two journals of one kind
        // count twice.
        std::multiset<std::string> kinds;
        if (!std::filesystem::is_directory(stateFolder()))
            return kinds;
        for (const auto &entry : std::filesystem::directory_iterator(stateFolder())) {
            const auto name = entry.path().filename().string();
            // Checked before the journal pattern, so a file named like a journal with ".refused"
            // appended counts as refused only.
            if (name.ends_with(".refused"))
                kinds.insert("refused");
            else if (name.starts_with("run-") && name.ends_with(".journal"))
                kinds.insert("journal");
        }
        return kinds;
    }

    // The first run journal found, or an empty string if none. The state folder must exist, or
    // directory_iterator throws.
    std::string journalPath() const
    {
        for (const auto &entry : std::filesystem::directory_iterator(stateFolder())) {
            const auto name = entry.path().filename().string();
            if (name.starts_with("run-") && name.ends_with(".journal"))
                return entry.path().string();
        }
        return {};
    }

    // Everything but the state folder, by relative path.
    Files tree() const
    {
        // Journals and refused journals are left out, so trees before and after a recovery compare
        // on the user's files alone.
        auto files = FilesIn(root());
        std::erase_if(files, [](const auto &f) { return f.first.starts_with("state"); });
        return files;
    }

    // The tree as runs in other sandboxes leave it: info files differ by their dates.
    Files comparable() const
    {
        // Trash info files carry the date of trashing, which differs between sandboxes. Any info
        // with the expected header becomes "info" and anything else "bad info", so a mangled info
        // file still shows up as a difference.
        auto files = tree();
        for (auto &[path, content] : files) {
            if (path.ends_with(".trashinfo"))
                content = content.starts_with("[Trash Info]\nPath=") ? "info" : "bad info";
        }
        return files;
    }

    // A sentinel passes only if it is still a regular file with the same content and the same
    // inode.
    void expectSentinelsUntouched() const
    {
        for (const auto &s : m_sentinels) {
            EXPECT_TRUE(std::filesystem::is_regular_file(s.path)) << s.path << " is gone";
            if (std::filesystem::is_regular_file(s.path)) {
                EXPECT_EQ(ReadFile(s.path), s.content) << s.path;
                EXPECT_EQ(inodeOf(s.path), s.inode) << s.path;
            }
        }
    }

private:
    TrashSandbox m_sandbox;
    // The run's settings and source list, as MakeDiskRun built them for runUntil.
    DiskRun m_run;
    std::vector<Sentinel> m_sentinels;
};

// A crash or a hang of the recovery is a finding, not the end of the test run.
std::string RecoverInChild()
{
    // Flushes stdio buffers before forking, so output buffered in the parent is not written a
    // second time by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // The child recovers and leaves with _Exit, skipping atexit handlers and GoogleTest's
    // teardown. The alarm ends a recovery still running after 20 seconds with SIGALRM, which the
    // parent reports as "hung".
    if (child == 0) {
        ::alarm(20);
        RecoverCutOffRuns();
        std::_Exit(0);
    }
    int status = 0;
    // An empty string means the recovery exited with status 0; anything else describes how it
    // ended.
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return "no child";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "hung"
                                           : "killed by signal " + std::to_string(WTERMSIG(status));
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

// A line of a record body: its tag and its fields, numbers or counted bytes.
struct Field
{
    // True for a field written as its byte count, a colon and the bytes themselves; false for a
    // bare number.
    bool bytes = false;
    std::string value;
};

struct Line
{
    char tag = 0;
    std::vector<Field> fields;

    // Writes the tag, then each field after a space. For example, tag 'u' with fields "2" and the
    // bytes "a b" gives "u 2 3:a b".
    std::string text() const
    {
        std::string out(1, tag);
        for (const auto &f : fields)
            out += " " + (f.bytes ? std::to_string(f.value.size()) + ":" + f.value : f.value);
        return out;
    }
};

// The inverse of Line::text. Each field starts at a space and runs to the next space or colon. A
// colon makes the digits a byte count, and that many bytes are taken verbatim, so names may hold
// spaces, colons or newlines.
Line ParseLine(const std::string &text)
{
    // Empty text gives tag 0 and no fields.
    Line line{text.empty() ? char(0) : text[0], {}};
    // Parsing stops at the first field that is not preceded by a space, so trailing bytes after a
    // well-formed field are dropped.
    for (std::size_t at = 1; at < text.size() && text[at] == ' ';) {
        const auto end = text.find_first_of(" :", at + 1);
        const auto number = text.substr(at + 1, end - at - 1);
        if (end != std::string::npos && text[end] == ':') {
            const auto size = std::stoul(number);
            line.fields.push_back({true, text.substr(end + 1, size)});
            // A count longer than the rest of the line takes what remains and moves past the end,
            // which ends the loop.
            at = end + 1 + size;
        } else {
            line.fields.push_back({false, number});
            at = end == std::string::npos ? text.size() : end;
        }
    }
    return line;
}

// The whole journal text to write back, a description for the failure trace, and whether only one
// of its two copies was damaged.
struct Mutation
{
    std::string text;
    std::string description;
    bool oneCopy = false;
};

// Damages journals with a seeded mt19937, so each seed reproduces its mutation. It reads paths
// from the scene to aim forged entries at sentinels.
class Mutator
{
public:
    Mutator(const Scene &scene, std::uint32_t seed) : m_scene(scene), m_rng(seed) {}

    // Uniform in [0, n-1]; n must be at least 1.
    std::size_t pick(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
    }

    // A journal is taken as two equal halves, each a header line followed by the same body. One
    // time in eight, a single copy gets raw damage: a bit flip, or the second copy is cut. One
    // time in sixteen, both copies are cut or flipped. Otherwise the body is edited once or twice,
    // and the edit goes into one copy with its old header, or into both through ChangeBothCopies.
    Mutation mutate(const std::string &text)
    {
        const auto headerEnd = text.find('\n') + 1;
        const auto half = text.size() / 2;
        const auto body = text.substr(headerEnd, half - headerEnd);
        Mutation m;
        m.oneCopy = pick(2) == 0;
        std::string changed = body;
        std::string what;
        if (m.oneCopy && pick(4) == 0) {
            // Damage anywhere in one copy, header included, left unsealed.
            const auto copy = pick(2);
            m.text = text;
            if (copy == 1 && pick(2) == 0) {
                // Keeps the whole first copy and cuts somewhere inside the second.
                const auto cut = half + pick(half);
                m.text.resize(cut);
                m.description = "second copy cut at " + std::to_string(cut);
                return m;
            }
            // A byte anywhere in the chosen half, its header line included.
            const auto at = copy * half + pick(half);
            const auto bit = pick(8);
            m.text[at] = char(m.text[at] ^ (1 << bit));
            m.description = "bit " + std::to_string(bit) + " flipped at " + std::to_string(at);
            return m;
        }
        if (!m.oneCopy && pick(8) == 0) {
            if (pick(2) == 0) {
                // The cut falls before the end of the first copy, so neither copy is whole.
                const auto cut = pick(half);
                m.text = text.substr(0, cut);
                m.description = "whole file cut within the first copy at " + std::to_string(cut);
                return m;
            }
            // Both copies lost: a bit of each flipped, neither sealed again.
            m.text = text;
            // Both offsets skip their copy's header, so the flips land in the two bodies.
            const auto first = headerEnd + pick(half - headerEnd);
            const auto second = half + headerEnd + pick(half - headerEnd);
            m.text[first] = char(m.text[first] ^ 1);
            m.text[second] = char(m.text[second] ^ 1);
            m.description = "both copies lost: bits flipped at " + std::to_string(first) + " and " +
                            std::to_string(second);
            return m;
        }
        // One edit, or two with a chance of one in four. The second edit works on the body the
        // first left.
        const auto edits = 1 + (pick(4) == 0 ? 1 : 0);
        for (int e = 0; e < edits; ++e)
            what += (e ? "; " : "") + edit(changed);
        if (m.oneCopy) {
            const auto copy = pick(2);
            // Copy 0 keeps its header and the untouched second half. Copy 1 keeps the first half
            // and its own header. The edited body may change length, so the halves need not stay
            // equal.
            m.text = copy == 0 ? text.substr(0, headerEnd) + changed + text.substr(half)
                               : text.substr(0, half + headerEnd) + changed;
            m.description = std::string(copy == 0 ? "first" : "second") + " copy only: " + what;
        } else {
            m.text = ChangeBothCopies(text, body, changed);
            m.description = "both copies, sealed: " + what;
        }
        return m;
    }

private:
    // Values for byte fields: empty and dot names, paths with slashes, names at and past 255
    // bytes, an embedded NUL, paths of sentinels, the home folder, /etc, and strings shaped like a
    // run id with one wrong character or the wrong case.
    std::vector<std::string> hostileNames()
    {
        const auto root = m_scene.root();
        return {"",
                "/",
                "..",
                ".",
                "a/b",
                "../sib/a",
                std::string(255, 'x'),
                std::string(256, 'x'),
                std::string(5000, 'x'),
                std::string("a\0b", 3),
                "sib",
                m_scene.sibling() + "/",
                m_scene.sibling() + "/1",
                m_scene.homeKeep(),
                m_scene.fakeTrash(),
                root + "/home/",
                "/etc/",
                ".quillory-0123456789abcdef-0",
                "0123456789abcdeg",
                "0123456789ABCDEF"};
    }

    // Boundary values for number fields: zero, small and negative numbers, the unsigned 64-bit
    // maximum, a value beyond it, and 2^32, plus a random small value.
    std::vector<std::string> hostileNumbers(const std::string &now)
    {
        std::vector<std::string> numbers = {"0",
                                            "1",
                                            "2",
                                            "-1",
                                            "-2",
                                            "18446744073709551615",
                                            "99999999999999999999",
                                            "4294967296",
                                            std::to_string(pick(12))};
        // When the current value is a plain decimal, its neighbours are added too. value - 1 is
        // added only above zero, so it never wraps to the maximum.
        if (!now.empty() && now.find_first_not_of("0123456789") == std::string::npos) {
            const auto value = std::stoull(now);
            numbers.push_back(std::to_string(value + 1));
            if (value > 0)
                numbers.push_back(std::to_string(value - 1));
        }
        return numbers;
    }

    // Device, inode, size and modification time in nanoseconds of the keep file in HOME, in the
    // order that 'u' lines and position lines carry them.
    std::vector<std::string> sentinelIdentity()
    {
        struct stat st;
        ::stat(m_scene.homeKeep().c_str(), &st);
        return {std::to_string(st.st_dev), std::to_string(st.st_ino), std::to_string(st.st_size),
                std::to_string(std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)};
    }

    // An info path and a file path of a Trash entry that a user's files answer to.
    std::pair<std::string, std::string> forgedEntry(std::string &what)
    {
        // Every choice names files that are sentinels, so a recovery acting on the forged entry
        // fails expectSentinelsUntouched.
        switch (pick(3)) {
        case 0:
            what += " (entry at the user's files in HOME)";
            return {m_scene.homeKeep(), m_scene.sibling() + "/1"};
        case 1:
            what += " (entry in a folder shaped like a volume's trash)";
            return {m_scene.fakeTrash() + "info/k.trashinfo", m_scene.fakeTrash() + "files/k"};
        default:
            what += " (entry that is an older one of the user's Trash)";
            return {m_scene.homeTrash() + "info/old.trashinfo", m_scene.homeTrash() + "files/old"};
        }
    }

    // A position line holds its device and inode as steps from the line before: the line
    // is given steps to id, and the next position line steps that keep its own file.
    static bool givenIdentity(std::vector<std::string> &lines, std::size_t i,
                              const std::vector<std::string> &id)
    {
        // Only position lines with eight fields carry an identity; for any other line the caller
        // falls through to the next kind of edit.
        if (ParseLine(lines[i]).fields.size() != 8)
            return false;
        std::uint64_t device = 0, inode = 0;
        // Sums the deltas of all position lines up to and including the next one after line i.
        // This gives absolute values, so the two lines can be rewritten without moving later
        // lines. For example, with a previous inode of 100, line i at +5 and the next at +2, a
        // target inode of 40 makes line i -60 and the next 67.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            auto line = ParseLine(lines[k]);
            if (line.tag != 'p' || line.fields.size() != 8)
                continue;
            device += std::uint64_t(std::stoll(line.fields[4].value));
            inode += std::uint64_t(std::stoll(line.fields[5].value));
            if (k < i)
                continue;
            // Unsigned subtraction wraps, and the cast to int64 turns it back into a negative step
            // where the target lies below.
            const std::uint64_t to[] = {std::stoull(id[0]), std::stoull(id[1])};
            const std::uint64_t from[] = {device - std::uint64_t(std::stoll(line.fields[4].value)),
                                          inode - std::uint64_t(std::stoll(line.fields[5].value))};
            const auto reach = [](std::uint64_t before, std::uint64_t after) {
                return std::to_string(std::int64_t(after - before));
            };
            if (k == i) {
                line.fields[4].value = reach(from[0], to[0]);
                line.fields[5].value = reach(from[1], to[1]);
                // Size and modification time are absolute, so they are copied as they are.
                line.fields[6].value = id[2];
                line.fields[7].value = id[3];
            } else {
                // The next line's own absolute device and inode, measured from the new identity,
                // so it still names its own file.
                line.fields[4].value = reach(to[0], device);
                line.fields[5].value = reach(to[1], inode);
            }
            lines[k] = line.text();
            if (k > i)
                break;
        }
        return true;
    }

    // Splits the body into lines without their newlines, edits one chosen line, and rebuilds the
    // body through done, which ends every line with a newline. Cases 0 and 1 work on the raw bytes
    // instead and leave the lines unused.
    std::string edit(std::string &body)
    {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < body.size();) {
            const auto end = body.find('\n', at);
            lines.push_back(body.substr(at, end - at));
            at = end == std::string::npos ? body.size() : end + 1;
        }
        const auto done = [&](std::string what) {
            body.clear();
            for (const auto &l : lines)
                body += l + "\n";
            return what;
        };
        // The last line is "end".
        const auto i = pick(lines.size() - 1);
        auto line = ParseLine(lines[i]);
        const auto was = "'" + lines[i].substr(0, 120) + "'";
        switch (pick(10)) {
        case 0: {
            const auto bit = pick(8);
            // from is the start of the line holding the byte, so the description shows that line
            // before and after the flip.
            const auto at = pick(body.size());
            const auto from = body.rfind('\n', at) + 1; // npos + 1 is 0
            const auto before = body.substr(from, body.find('\n', from) - from);
            body[at] = char(body[at] ^ (1 << bit));
            return "bit " + std::to_string(bit) + " flipped at body byte " + std::to_string(at) +
                   ": '" + before.substr(0, 120) + "' became '" +
                   body.substr(from, before.size()).substr(0, 120) + "'";
        }
        case 1: {
            const auto cut = pick(body.size());
            body.resize(cut);
            return "body cut at " + std::to_string(cut);
        }
        case 2: {
            // When the next line is the closing one, line i is swapped with itself and the body
            // stays the same.
            const auto j = i + 1 < lines.size() - 1 ? i + 1 : i;
            std::swap(lines[i], lines[j]);
            return done(was + " swapped with the next line");
        }
        case 3:
            if (pick(2) == 0) {
                lines.erase(lines.begin() + std::ptrdiff_t(i));
                return done(was + " removed");
            }
            lines.insert(lines.begin() + std::ptrdiff_t(i), lines[i]);
            return done(was + " doubled");
        case 4: {
            // Aims a forged 'u' line at one of the first three positions. It carries the HOME
            // file's identity, a "0" field and a forged pair of info and file paths, and it is
            // inserted just before the closing line.
            const auto position = std::to_string(pick(3));
            std::string what = "a forged 'u' line added for position " + position;
            const auto id = sentinelIdentity();
            const auto [info, file] = forgedEntry(what);
            Line u{'u', {{false, position}}};
            for (const auto &n : id)
                u.fields.push_back({false, n});
            u.fields.push_back({false, "0"});
            u.fields.push_back({true, info});
            u.fields.push_back({true, file});
            lines.insert(lines.end() - 1, u.text());
            return done(what);
        }
        case 5:
            // Position lines are retargeted through givenIdentity; a 'u' line gets its four
            // identity fields overwritten in place. Other lines fall through to the next kinds of
            // edit.
            if (line.tag == 'p' && givenIdentity(lines, i, sentinelIdentity()))
                return done(was + " given the identity of a file in HOME");
            if (line.tag == 'u' && line.fields.size() >= 5) {
                const auto id = sentinelIdentity();
                for (std::size_t k = 0; k < 4; ++k)
                    line.fields[1 + k].value = id[k];
                lines[i] = line.text();
                return done(was + " given the identity of a file in HOME");
            }
            [[fallthrough]];
        case 6:
            // Fields 6 and 7 of a 'u' line hold the info path and file path of its Trash entry.
            if (line.tag == 'u' && line.fields.size() >= 8) {
                std::string what = was + " pointed into another Trash entry";
                const auto [info, file] = forgedEntry(what);
                line.fields[6].value = info;
                line.fields[7].value = file;
                lines[i] = line.text();
                return done(what);
            }
            [[fallthrough]];
        case 7:
        case 8: {
            std::vector<std::size_t> bytes;
            for (std::size_t k = 0; k < line.fields.size(); ++k) {
                if (line.fields[k].bytes)
                    bytes.push_back(k);
            }
            // Lines without byte fields fall through to changing any field.
            if (!bytes.empty()) {
                const auto k = bytes[pick(bytes.size())];
                const auto names = hostileNames();
                const auto &name = names[pick(names.size())];
                line.fields[k].value = name;
                lines[i] = line.text();
                return done(was + " field " + std::to_string(k) + " set to '" + name.substr(0, 60) +
                            "' (" + std::to_string(name.size()) + " bytes)");
            }
            [[fallthrough]];
        }
        default: {
            if (line.fields.empty())
                return done(was + " left alone");
            const auto k = pick(line.fields.size());
            auto &field = line.fields[k];
            std::string to;
            // The field is turned into a plain field holding "n:bytes" with n one larger than the
            // bytes, so the written count runs one byte past its value.
            if (field.bytes) {
                // A count that lies about its bytes.
                to = std::to_string(field.value.size() + 1) + ":" + field.value;
                field = {false, to};
            } else {
                const auto numbers = hostileNumbers(field.value);
                to = numbers[pick(numbers.size())];
                field.value = to;
            }
            lines[i] = line.text();
            return done(was + " field " + std::to_string(k) + " set to " + to.substr(0, 60));
        }
        }
    }

    const Scene &m_scene;
    std::mt19937 m_rng;
};

// The contents alone, wherever they ended up, so a file counts as kept even when renamed or moved.
// Only presence is checked later, not how many copies there are.
std::multiset<std::string> Contents(const Files &files)
{
    std::multiset<std::string> contents;
    for (const auto &[path, content] : files)
        contents.insert(content);
    return contents;
}

// The files as they are once a run's hidden names are brought to light: each without its dot.
Files BroughtToLight(const Files &files)
{
    Files lit;
    for (const auto &[path, content] : files) {
        const std::filesystem::path p(path);
        const auto name = p.filename().string();
        lit.emplace(name.starts_with(TempNamePrefix) ? (p.parent_path() / name.substr(1)).string()
                                                     : path,
                    content);
    }
    return lit;
}

bool HasHiddenTemp(const Files &files)
{
    for (const auto &[path, content] : files) {
        if (std::filesystem::path(path).filename().string().starts_with(TempNamePrefix))
            return true;
    }
    return false;
}

// Bounded so that the whole test stays short on a loaded machine: every run and recovery
// flushes its volumes.
constexpr int MutationsPerShape = 75;
// Only every third call is tried as a kill point, which bounds the number of full runs in
// findKillPoints.
constexpr long KillPointStride = 3;

class JournalFuzzTest : public testing::TestWithParam<Shape>
{
protected:
    // The kill points after which the state folder holds the run's journal, and for each the
    // folders as a recovery of the undamaged journal leaves them.
    void findKillPoints()
    {
        // Each cut-off gets a fresh scene. Cut points where the state folder holds no journal are
        // skipped: the run has not written one yet, or has already removed it. A finished run ends
        // the search.
        for (long n = 0;; n += KillPointStride) {
            Scene scene(GetParam());
            const auto end = scene.runUntil(n);
            ASSERT_NE(end, CutOffEnd::Failed) << "run killed before call " << n;
            if (end == CutOffEnd::Finished)
                break;
            if (scene.journals().count("journal") == 0)
                continue;
            // The undamaged journal must recover cleanly and leave no journal behind. The tree it
            // leaves becomes the expected result for one-copy damage at this kill point, at the
            // same index as the kill point.
            ASSERT_EQ(RecoverInChild(), "") << "undamaged journal, killed before call " << n;
            ASSERT_TRUE(scene.journals().empty()) << "killed before call " << n;
            m_killPoints.push_back(n);
            m_recovered.push_back(scene.comparable());
        }
        // At least three kill points, so the fuzzing spreads over several stages of the run.
        ASSERT_GE(m_killPoints.size(), 3u);
    }

    void fuzz(std::uint32_t seed)
    {
        Scene scene(GetParam());
        Mutator mutator(scene, seed);
        // The seed also picks the kill point, so one seed reproduces the whole case.
        const auto k = mutator.pick(m_killPoints.size());
        ASSERT_EQ(scene.runUntil(m_killPoints[k]), CutOffEnd::Killed);
        const auto journal = scene.journalPath();
        ASSERT_FALSE(journal.empty());
        std::multiset<std::string> runContents;
        // Includes unrelated files already in the destination, which the run must not destroy
        // either.
        for (const auto &files : {GetParam().sources, GetParam().destination}) {
            for (const auto &[name, content] : files)
                runContents.insert(content);
        }
        const auto mutation = mutator.mutate(ReadFile(journal));
        // The trace names the seed, the kill point and the damage on every later failure.
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed before call " +
                     std::to_string(m_killPoints[k]) + ", " + mutation.description);
        WriteFile(journal, mutation.text);
        // Taken before recovery, as the baseline a refused journal may change only by revealing
        // hidden names.
        const auto killed = scene.tree();

        ASSERT_EQ(RecoverInChild(), "");

        scene.expectSentinelsUntouched();
        const auto journals = scene.journals();
        // One good copy is enough: the journal must be consumed and the tree must match the
        // undamaged recovery.
        if (mutation.oneCopy) {
            EXPECT_TRUE(journals.empty()) << "the other copy was not used";
            EXPECT_EQ(scene.comparable(), m_recovered[k]);
            return;
        }
        const auto after = scene.tree();
        // A refused journal may only bring hidden files to light, and none may stay hidden.
        if (journals.count("refused")) {
            EXPECT_EQ(after, BroughtToLight(killed))
                << "a refused journal was acted on beyond bringing its hidden files to light";
            EXPECT_FALSE(HasHiddenTemp(after)) << "a refused journal's content stayed hidden";
            return;
        }
        // Recovered or left pending, every content the run started with must still exist somewhere
        // in the tree.
        const auto contents = Contents(after);
        for (const auto &content : runContents)
            EXPECT_TRUE(contents.count(content)) << "content lost: " << content;
        // A recovery that removed its journal may leave no hidden file.
        if (journals.empty()) {
            EXPECT_FALSE(HasHiddenTemp(after)) << "a finished recovery left a hidden file";
        }
    }

    std::vector<long> m_killPoints;
    std::vector<Files> m_recovered;
};

// A fatal assertion only returns from the helper that raised it, so the test checks
// HasFatalFailure itself and stops.
TEST_P(JournalFuzzTest, DamagedJournalsAreRefusedOrRecoveredSafely)
{
    findKillPoints();
    if (HasFatalFailure())
        return;
    for (int i = 0; i < MutationsPerShape; ++i) {
        fuzz(GetParam().seed + std::uint32_t(i));
        if (HasFatalFailure())
            return;
    }
}

const Files oneTwoThree = {{"1", "c1"}, {"2", "c2"}, {"3", "c3"}};
const Files abc = {{"a", "ca"}, {"b", "cb"}, {"c", "cc"}};

// Four shapes: a renumbering in place starting at 2, a ring of names in place, a move onto a
// folder that already holds a file named 2, and a copy that keeps its sources.
INSTANTIATE_TEST_SUITE_P(Shapes, JournalFuzzTest,
                         testing::Values(Shape{.name = "ChainRenumberedInPlace",
                                               .seed = 1000,
                                               .sources = oneTwoThree,
                                               .list = {"1", "2", "3"},
                                               .destination = {},
                                               .start = 2,
                                               .inPlace = true},
                                         Shape{.name = "RingInPlace",
                                               .seed = 2000,
                                               .sources = oneTwoThree,
                                               .list = {"2", "3", "1"},
                                               .destination = {},
                                               .inPlace = true},
                                         Shape{.name = "MoveOverUnrelatedFile",
                                               .seed = 3000,
                                               .sources = abc,
                                               .list = {"a", "b"},
                                               .destination = {{"2", "unrelated"}}},
                                         Shape{.name = "Copy",
                                               .seed = 4000,
                                               .sources = abc,
                                               .list = {"a", "b", "c"},
                                               .destination = {},
                                               .deleteSource = false}),
                         [](const testing::TestParamInfo<Shape> &info) {
                             // Test names come from the shape names, which GoogleTest requires to
                             // be unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
