// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs body in a child process that has a mount namespace of its own, so whatever the body
// mounts is seen by nobody else and goes away with it. The child's assertions are printed
// by the child; a failure or a GTEST_SKIP there fails or skips the calling test.
void RunInPrivateMountNamespace(const std::function<void()> &body);

// Runs body in a private mount namespace whose temporary folders (TMPDIR) lie on a tmpfs,
// where flushes cost nothing: for tests that run hundreds of runs to cut them off, not to test
// what reaches a disk. Where no mount namespace can be made, body runs as it is.
void RunOnScratchVolume(const std::function<void()> &body);

// Runs a program and returns what it printed (when capture is set), or nothing when it could
// not run or failed. A program that leaves a daemon behind must not be captured.
std::optional<std::string> RunProgram(const std::vector<std::string> &argv, bool capture = true);

// Mounts; each returns an empty text, or why mounting was refused.
std::string MountTmpfs(const std::string &folder, const std::string &size);
std::string MountReadOnlyView(const std::string &folder);
// Makes folder's content seen at mountPoint too.
std::string MountBind(const std::string &folder, const std::string &mountPoint);
// An exFAT image of size bytes made with mkfs.exfat, mounted through FUSE (exfat-fuse) on a
// loop device that is released when the volume is unmounted.
std::string MountExfat(const std::string &image, long size, const std::string &folder);
// Mounts an image that MountExfat made, as it was left when it was unmounted.
std::string MountExfatImage(const std::string &image, const std::string &folder);

// Unmounts on leaving scope, before the folders beneath are removed.
class ScopedUnmount
{
public:
    explicit ScopedUnmount(std::string folder) : m_folder(std::move(folder)) {}
    ScopedUnmount(const ScopedUnmount &) = delete;
    ScopedUnmount &operator=(const ScopedUnmount &) = delete;
    ~ScopedUnmount();

private:
    std::string m_folder;
};
