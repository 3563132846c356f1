// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// The Trash of volumes other than the home folder's: a small tmpfs or a bind mount in a
// private mount namespace; skipped where mounting is refused.
#include "MountNamespace.h"
#include "TrashSandbox.h"
#include "engine/trash/Trash.h"
#include "engine/trash/TrashInfo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests how Trash::moveToTrash handles files on volumes other than the home folder's. Each test
// runs inside RunInPrivateMountNamespace, mounts a tmpfs, an exFAT image or a bind mount under a
// TrashSandbox folder, and skips when the mount is refused. ScopedUnmount undoes the mount when
// the lambda returns. Successful cases check which trash folder was chosen (a valid shared
// .Trash/$uid, otherwise .Trash-$uid), its modes, the recorded Path lines and collision names.
// Refused cases check the returned errno and that the volume tree is unchanged. Failures are
// injected by swapping the mkdir entry of PosixCalls. The constant below is used as an owner other
// than the test's own user.
constexpr uid_t nobody = 65534;

// The effective uid as text, used to build the .Trash-$uid and .Trash/$uid names the Trash is
// expected to pick.
const std::string uid = std::to_string(::geteuid());

// Returns the permission bits, including sticky, setuid and setgid (mask 07777), of the path
// itself without following a link. Returns 0 when lstat fails, so a missing folder fails a 0700
// comparison instead of passing.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Uses lstat, so a dangling symlink still counts as existing.
bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Returns an empty string on success, or a message with strerror for GTEST_SKIP. The options
// string is passed as mount data; the default caps the volume at 4m.
std::string mountTmpfs(const std::string &folder, const char *options = "size=4m")
{
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0)
        return std::string("mounting a tmpfs: ") + std::strerror(errno);
    return {};
}

// One expected trash entry: the name under files/, its content, and the Path value from its info
// file.
struct Trashed
{
    std::string name; // in files/
    std::string content;
    // Percent-encoded and relative to the volume's top folder, e.g. "sub/caf%E9.jpg".
    std::string path; // as the info file records it
};

// The volume's trash holds exactly these entries, and the home trash was left alone.
void expectTrashed(const TrashSandbox &sandbox, const std::string &trashFolder,
                   const std::vector<Trashed> &entries)
{
    Snapshot files;
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        files[entry.name] = entry.content;
        // The info file is named after the entry plus TrashInfoSuffix. Only a prefix is compared
        // because DeletionDate varies from run to run.
        const auto info =
            ReadFile(trashFolder + "/info/" + entry.name + std::string(TrashInfoSuffix));
        EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + entry.path + "\nDeletionDate="));
    }
    EXPECT_EQ(TreeOf(trashFolder + "/files"), files);
    // No stray info files: there is exactly one per expected entry.
    EXPECT_EQ(TreeOf(trashFolder + "/info").size(), entries.size());
    EXPECT_FALSE(exists(sandbox.dataHome())) << "the home trash was made";
}

// Three files are trashed from one tmpfs. The two 01.jpg files collide, so the second is stored as
// 01.2.jpg. The byte \xe9 is not UTF-8 and is recorded as %E9.
TEST(TrashOnVolumes, AnotherVolumeUsesTrashDashUidMadePrivate)
{
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        const auto volume = sandbox.folder("volume");
        if (const auto why = mountTmpfs(volume); !why.empty())
            GTEST_SKIP() << why;
        // Unmounts when the lambda returns, including after a failed ASSERT.
        ScopedUnmount unmount(volume);
        std::filesystem::create_directories(volume + "/sub/a");
        std::filesystem::create_directories(volume + "/sub/b");
        WriteFile(volume + "/sub/caf\xe9.jpg", "not UTF-8");
        WriteFile(volume + "/sub/a/01.jpg", "first");
        WriteFile(volume + "/sub/b/01.jpg", "second");
        Trash trash;
        for (const auto *name : {"/sub/caf\xe9.jpg", "/sub/a/01.jpg", "/sub/b/01.jpg"}) {
            SCOPED_TRACE(name);
            ASSERT_EQ(trash.moveToTrash(volume + name), 0);
            EXPECT_FALSE(exists(volume + name));
        }
        // A fresh tmpfs has no shared .Trash, so the per-user folder is expected.
        const auto trashFolder = volume + "/.Trash-" + uid;
        for (const auto &made : {trashFolder, trashFolder + "/info", trashFolder + "/files"}) {
            SCOPED_TRACE(made);
            EXPECT_EQ(modeOf(made), 0700u);
        }
        // Paths below the volume's top folder are recorded relative to it.
        expectTrashed(sandbox, trashFolder,
                      {{"caf\xe9.jpg", "not UTF-8", "sub/caf%E9.jpg"},
                       {"01.jpg", "first", "sub/a/01.jpg"},
                       {"01.2.jpg", "second", "sub/b/01.jpg"}});
        EXPECT_EQ(trash.flush(), 0);
    });
}

// A sticky, world-writable .Trash at the volume's top is used: the file goes into .Trash/$uid,
// created as 0700, and no .Trash-$uid appears.
TEST(TrashOnVolumes, AValidSharedTrashIsPreferred)
{
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        const auto volume = sandbox.folder("volume");
        if (const auto why = mountTmpfs(volume); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        std::filesystem::create_directory(volume + "/.Trash");
        // create_directory follows the umask, so the sticky bit and world-writable mode are set
        // explicitly.
        ASSERT_EQ(::chmod((volume + "/.Trash").c_str(), 01777), 0);
        WriteFile(volume + "/photo.jpg", "old");
        Trash trash;
        ASSERT_EQ(trash.moveToTrash(volume + "/photo.jpg"), 0);
        expectTrashed(sandbox, volume + "/.Trash/" + uid, {{"photo.jpg", "old", "photo.jpg"}});
        EXPECT_EQ(modeOf(volume + "/.Trash/" + uid), 0700u);
        EXPECT_FALSE(exists(volume + "/.Trash-" + uid));
    });
}

// A mkdir replacement that fails with EACCES for any path whose resolved form (via PathAt on the
// dirfd) contains /.Trash/. Every other path goes to mkdirat, so only the shared trash's user
// folder cannot be made.
int mkdirRefusedInSharedTrash(int folder, const char *path, mode_t mode)
{
    if (PathAt(folder, path).find("/.Trash/") != std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return ::mkdirat(folder, path, mode);
}

// A shared .Trash that fails its checks is never written to: the volume's .Trash-$uid
// takes the file instead.
TEST(TrashOnVolumes, AnUnsafeSharedTrashIsSkipped)
{
    RunInPrivateMountNamespace([] {
        // mkdir defaults to ::mkdirat, so only the last case injects a failure.
        struct Case
        {
            const char *name;
            void (*prepare)(const std::string &volume);
            int (*mkdir)(int, const char *, mode_t) = ::mkdirat;
        };
        const Case cases[] = {
            {"no sticky bit",
             [](const std::string &volume) {
                 std::filesystem::create_directory(volume + "/.Trash");
                 ::chmod((volume + "/.Trash").c_str(), 0777);
             }},
            {"a link to a sticky folder",
             [](const std::string &volume) {
                 std::filesystem::create_directory(volume + "/elsewhere");
                 ::chmod((volume + "/elsewhere").c_str(), 01777);
                 ::symlink("elsewhere", (volume + "/.Trash").c_str());
             }},
            {"a file", [](const std::string &volume) { WriteFile(volume + "/.Trash", "x"); }},
            {"its user folder belongs to someone else",
             [](const std::string &volume) {
                 std::filesystem::create_directories(volume + "/.Trash/" + uid);
                 ::chmod((volume + "/.Trash").c_str(), 01777);
                 ::chown((volume + "/.Trash/" + uid).c_str(), nobody, nobody);
             }},
            {"its user folder is a link",
             [](const std::string &volume) {
                 std::filesystem::create_directories(volume + "/.Trash");
                 std::filesystem::create_directories(volume + "/elsewhere");
                 ::chmod((volume + "/.Trash").c_str(), 01777);
                 ::symlink("../elsewhere", (volume + "/.Trash/" + uid).c_str());
             }},
            {"its user folder cannot be made",
             [](const std::string &volume) {
                 std::filesystem::create_directory(volume + "/.Trash");
                 ::chmod((volume + "/.Trash").c_str(), 01777);
             },
             mkdirRefusedInSharedTrash},
        };
        // Each case gets a fresh sandbox and tmpfs so that nothing carries over. A GTEST_SKIP here
        // ends the whole test, not just the case.
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            TrashSandbox sandbox;
            const auto volume = sandbox.folder("volume");
            if (const auto why = mountTmpfs(volume); !why.empty())
                GTEST_SKIP() << why;
            ScopedUnmount unmount(volume);
            c.prepare(volume);
            WriteFile(volume + "/photo.jpg", "old");
            // Taken after prepare, so the comparison below shows that the prepared .Trash was
            // neither written to nor repaired.
            const auto before = TreeOf(volume);
            auto calls = PosixCalls::system();
            calls.mkdir = c.mkdir;
            Trash trash(calls);
            ASSERT_EQ(trash.moveToTrash(volume + "/photo.jpg"), 0);
            expectTrashed(sandbox, volume + "/.Trash-" + uid, {{"photo.jpg", "old", "photo.jpg"}});
            auto after = TreeOf(volume);
            // Keys are paths relative to the volume. Dropping everything starting with
            // .Trash-$uid, plus photo.jpg, leaves only what prepare made.
            std::erase_if(
                after, [](const auto &entry) { return entry.first.starts_with(".Trash-" + uid); });
            auto untouched = before;
            untouched.erase("photo.jpg");
            EXPECT_EQ(after, untouched);
        }
    });
}

// A .Trash-$uid that is not a folder of ours is refused: the file stays where it was.
TEST(TrashOnVolumes, AnUnsafeTrashDashUidIsRefused)
{
    RunInPrivateMountNamespace([] {
        struct Case
        {
            const char *name;
            void (*prepare)(const std::string &trashFolder);
            // The errno value moveToTrash must return for this case.
            int error;
        };
        const Case cases[] = {
            {"a link to a folder",
             [](const std::string &trashFolder) {
                 // The target has files and info folders, so only the link itself can make it
                 // unacceptable.
                 std::filesystem::create_directories(trashFolder + "-elsewhere/files");
                 std::filesystem::create_directories(trashFolder + "-elsewhere/info");
                 ::symlink((trashFolder + "-elsewhere").c_str(), trashFolder.c_str());
             },
             ELOOP},
            {"someone else's folder",
             [](const std::string &trashFolder) {
                 // The chown to another user only works with privilege, as inside this namespace.
                 std::filesystem::create_directory(trashFolder);
                 ::chown(trashFolder.c_str(), nobody, nobody);
             },
             EPERM},
            {"its files folder is a link",
             [](const std::string &trashFolder) {
                 std::filesystem::create_directories(trashFolder + "/info");
                 std::filesystem::create_directories(trashFolder + "-elsewhere");
                 ::symlink((trashFolder + "-elsewhere").c_str(), (trashFolder + "/files").c_str());
             },
             ELOOP},
            {"a file", [](const std::string &trashFolder) { WriteFile(trashFolder, "x"); },
             ENOTDIR},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            TrashSandbox sandbox;
            const auto volume = sandbox.folder("volume");
            if (const auto why = mountTmpfs(volume); !why.empty())
                GTEST_SKIP() << why;
            ScopedUnmount unmount(volume);
            c.prepare(volume + "/.Trash-" + uid);
            WriteFile(volume + "/photo.jpg", "old");
            const auto before = TreeOf(volume);
            Trash trash;
            EXPECT_EQ(trash.moveToTrash(volume + "/photo.jpg"), c.error);
            // The whole volume is unchanged: the photo stays and no trash folder or info file was
            // created.
            EXPECT_EQ(TreeOf(volume), before);
            EXPECT_FALSE(exists(sandbox.dataHome()));
        }
    });
}

// FUSE exFAT keeps no owners or modes of its own and refuses the no-replace flag of rename.
TEST(TrashOnVolumes, AnExfatVolume)
{
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        const auto volume = sandbox.folder("volume");
        // The image is 8 << 20 = 8388608 bytes, i.e. 8 MiB.
        if (const auto why = MountExfat(sandbox.root() + "/exfat.img", 8 << 20, volume);
            !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        std::filesystem::create_directories(volume + "/DCIM/a");
        std::filesystem::create_directories(volume + "/DCIM/b");
        WriteFile(volume + "/DCIM/a/IMG 1.JPG", "first");
        WriteFile(volume + "/DCIM/b/IMG 1.JPG", "second");
        Trash trash;
        ASSERT_EQ(trash.moveToTrash(volume + "/DCIM/a/IMG 1.JPG"), 0);
        ASSERT_EQ(trash.moveToTrash(volume + "/DCIM/b/IMG 1.JPG"), 0);
        // The space is recorded as %20. The second "IMG 1.JPG" collides and gets .2 before the
        // extension.
        expectTrashed(sandbox, volume + "/.Trash-" + uid,
                      {{"IMG 1.JPG", "first", "DCIM/a/IMG%201.JPG"},
                       {"IMG 1.2.JPG", "second", "DCIM/b/IMG%201.JPG"}});
        // Trashing removes only the files, so both DCIM subfolders stay, now empty.
        EXPECT_EQ(TreeOf(volume + "/DCIM"), (Snapshot{{"a", FolderMark}, {"b", FolderMark}}));
    });
}

// A bind mount is a volume of its own for rename(2), though its device is the home's.
TEST(TrashOnVolumes, ABindMountOfTheHomeVolumeUsesItsOwnTrash)
{
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        const auto shared = sandbox.folder("shared");
        const auto view = sandbox.folder("view");
        // shared is bind-mounted onto view. The trash must go to view/.Trash-$uid, because
        // rename(2) across the mount fails even though the device is the same.
        if (::mount(shared.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "bind-mounting a folder: " << std::strerror(errno);
        ScopedUnmount unmount(view);
        WriteFile(view + "/photo.jpg", "old");
        Trash trash;
        ASSERT_EQ(trash.moveToTrash(view + "/photo.jpg"), 0);
        expectTrashed(sandbox, view + "/.Trash-" + uid, {{"photo.jpg", "old", "photo.jpg"}});
    });
}

// Fails every mkdir with EROFS, as a read-only volume would.
int mkdirReadOnly(int, const char *, mode_t)
{
    errno = EROFS;
    return -1;
}

TEST(TrashOnVolumes, NoTrashCanBeMadeAndTheFileStays)
{
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        const auto volume = sandbox.folder("volume");
        if (const auto why = mountTmpfs(volume); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        WriteFile(volume + "/photo.jpg", "old");
        auto calls = PosixCalls::system();
        calls.mkdir = mkdirReadOnly;
        Trash trash(calls);
        // The error is passed back unchanged, and the file is not sent to the home trash instead.
        EXPECT_EQ(trash.moveToTrash(volume + "/photo.jpg"), EROFS);
        EXPECT_EQ(TreeOf(volume), (Snapshot{{"photo.jpg", "old"}}));
        EXPECT_FALSE(exists(sandbox.dataHome()));
    });
}

// The real refusal: a user who may change a folder on a volume whose top folder is not
// theirs, where nobody has made a shared .Trash.
TEST(TrashOnVolumes, NoTrashCanBeMadeForAnUnprivilegedUser)
{
    RunInPrivateMountNamespace([] {
        TrashSandbox sandbox;
        // Lets the unprivileged child traverse the sandbox root down to the volume.
        ASSERT_EQ(::chmod(sandbox.root().c_str(), 0755), 0);
        const auto volume = sandbox.folder("volume");
        // With mode=0755 the volume's top folder is not writable by the child, so it can make
        // neither .Trash-$uid nor a .Trash there.
        if (const auto why = mountTmpfs(volume, "size=1m,mode=0755"); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        std::filesystem::create_directory(volume + "/shared");
        WriteFile(volume + "/shared/photo.jpg", "old");
        // The child gets a folder it may change, so only making the trash can fail.
        ASSERT_EQ(::chown((volume + "/shared").c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown((volume + "/shared/photo.jpg").c_str(), nobody, nobody), 0);
        const auto before = TreeOf(volume);
        // Flushing before fork keeps buffered output from being written twice, once by each
        // process.
        std::fflush(stdout);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups, then gid, then uid: after setuid drops privilege, setgroups and setgid would
            // be refused. Exit code 255 marks that the user could not be changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(255);
            Trash trash;
            ::_exit(trash.moveToTrash(volume + "/shared/photo.jpg"));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 255) << "could not become an unprivileged user";
        // EACCES is expected from the failed attempt to make a trash folder at the volume's top.
        EXPECT_EQ(WEXITSTATUS(status), EACCES);
        EXPECT_EQ(TreeOf(volume), before);
        EXPECT_FALSE(exists(sandbox.dataHome()));
    });
}

} // namespace
