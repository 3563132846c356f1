// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A copy, and the copy half of a move across volumes, carry the file's extended attributes
// and its POSIX ACL; a destination that refuses them still gets the file.
#include "MountNamespace.h"
#include "engine/run/PosixFileSystem.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using Attributes = std::map<std::string, std::string>;

constexpr const char *aclName = "system.posix_acl_access";

// An access ACL in the kernel's xattr form: owner rw, user 4242 r, group r, mask r, others none.
std::string accessAcl()
{
    std::string acl;
    const auto put = [&acl](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char((value >> (8 * i)) & 0xff);
    };
    put(2, 4); // version
    const struct
    {
        std::uint16_t tag, perm;
        std::uint32_t id;
    } entries[] = {{0x01, 6, ~0u}, {0x02, 4, 4242}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    for (const auto &e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return acl;
}

Attributes attributesOf(const std::string &path)
{
    Attributes attributes;
    char names[4096];
    const ssize_t listed = ::listxattr(path.c_str(), names, sizeof names);
    for (const char *name = names; listed > 0 && name < names + listed;
         name += std::strlen(name) + 1) {
        char value[4096];
        const ssize_t length = ::getxattr(path.c_str(), name, value, sizeof value);
        if (length >= 0)
            attributes[name] = std::string(value, size_t(length));
    }
    return attributes;
}

// Gives path the attributes and the ACL, each where the volume and the caller's privileges
// allow; the user.* attributes must be taken, or the test is skipped.
std::string giveAttributes(const std::string &path)
{
    const Attributes wanted = {{"user.xdg.origin.url", "https://example.org/a.jpg"},
                               {"user.xdg.tags", std::string("red\0blue", 8)},
                               {"trusted.quillory", "kept where permitted"},
                               {aclName, accessAcl()}};
    for (const auto &[name, value] : wanted) {
        if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0 &&
            name.starts_with("user."))
            return path + " refuses " + name + ": " + std::strerror(errno);
    }
    return {};
}

enum class Operation { Copy, MoveAcrossVolumes };

struct AttributeCase
{
    const char *name;
    Operation operation;
};

class AttributesCarried : public testing::TestWithParam<AttributeCase>
{
};

// The source lies on the test's folder, the target on a tmpfs of its own: another volume.
TEST_P(AttributesCarried, ByTheCopy)
{
    const auto operation = GetParam().operation;
    RunInPrivateMountNamespace([operation] {
        TempFolder root;
        const auto volume = root.folder("volume");
        if (const auto why = MountTmpfs(volume, "1m"); !why.empty())
            GTEST_SKIP() << why;
        ScopedUnmount unmount(volume);
        const auto source = root.write("source", "content");
        if (const auto why = giveAttributes(source); !why.empty())
            GTEST_SKIP() << why;
        const auto before = attributesOf(source);
        ASSERT_TRUE(before.contains(aclName)) << "the test's folder refuses ACLs";
        struct stat sourceStat;
        ASSERT_EQ(::stat(source.c_str(), &sourceStat), 0);
        const auto target = volume + "/target";

        PosixFileSystem fs;
        if (operation == Operation::Copy)
            ASSERT_EQ(fs.copy(source, target, Replace::Never), 0);
        else
            ASSERT_EQ(fs.move(source, target, Replace::Never), 0);

        EXPECT_EQ(ReadFile(target), "content");
        EXPECT_EQ(attributesOf(target), before);
        struct stat targetStat;
        ASSERT_EQ(::stat(target.c_str(), &targetStat), 0);
        EXPECT_EQ(targetStat.st_mode & 07777, sourceStat.st_mode & 07777);
        EXPECT_EQ(std::filesystem::exists(source), operation == Operation::Copy);
    });
}

INSTANTIATE_TEST_SUITE_P(PosixFileSystem, AttributesCarried,
                         testing::Values(AttributeCase{"copy", Operation::Copy},
                                         AttributeCase{"move across volumes",
                                                       Operation::MoveAcrossVolumes}),
                         CaseName<AttributeCase>);

ssize_t listFails(int, char *, size_t)
{
    errno = EIO;
    return -1;
}

ssize_t getFails(int, const char *, void *, size_t)
{
    errno = EIO;
    return -1;
}

int setRefused(int, const char *, const void *, size_t, int)
{
    errno = ENOTSUP;
    return -1;
}

struct RefusalCase
{
    const char *name;
    void (*inject)(PosixCalls &calls);
};

class AttributesRefused : public testing::TestWithParam<RefusalCase>
{
};

// Whatever stops the attributes, the copy itself is made, whole and under its name.
TEST_P(AttributesRefused, StillCopy)
{
    auto calls = PosixCalls::system();
    GetParam().inject(calls);
    PosixFileSystem fs(calls);
    TempFolder folder;
    const auto source = folder.write("source", "content");
    ::setxattr(source.c_str(), "user.xdg.tags", "red", 3, 0);
    const auto target = folder / "target";
    EXPECT_EQ(fs.copy(source, target, Replace::Never), 0);
    EXPECT_EQ(ReadFile(target), "content");
    EXPECT_EQ(attributesOf(target), Attributes{});
}

INSTANTIATE_TEST_SUITE_P(
    PosixFileSystem, AttributesRefused,
    testing::Values(RefusalCase{"list fails", [](PosixCalls &c) { c.flistxattr = listFails; }},
                    RefusalCase{"read fails", [](PosixCalls &c) { c.fgetxattr = getFails; }},
                    RefusalCase{"destination refuses",
                                [](PosixCalls &c) { c.fsetxattr = setRefused; }}),
    CaseName<RefusalCase>);

} // namespace
