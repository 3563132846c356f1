// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <optional>
#include <string>
#include <string_view>

// How a folder spells and compares names, asked of the folder itself through calls. They
// run while a run is planned, before its journal exists, so nothing they do is journalled.

// Whether to names another link of from's file: one inode under two names, each listed by
// its folder. On a volume that ignores case, to may be from's own name in another spelling,
// which its folder does not list.
bool IsOtherLink(const PosixCalls &calls, const std::string &from, const std::string &to);

// Whether the folder ignores the case of names: told by name where it exists, else by the
// kind of volume where that tells (ext4, tmpfs, btrfs and xfs fold case only in folders
// marked so), else by the names the folder lists (removing probes that killed processes
// left), else by a hidden probe file made and removed at once. Nothing when none can tell.
std::optional<bool> IgnoresCase(const PosixCalls &calls, const std::string &folderPath,
                                std::string_view name);

// The path without links, "." or "..", each part spelled as its parent folder lists it.
std::optional<std::string> CanonicalSpelling(const PosixCalls &calls, const std::string &path);

// A probe file that a process killed between making and removing it left behind:
// ".quillory-<pid>-<n>-<salt>" of a process that is gone.
bool IsStaleProbe(const PosixCalls &calls, std::string_view name);
