// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/system/PosixCalls.h"

#include <cstddef>
#include <string>
#include <string_view>

// The durable steps that the journal, the history, the Trash and the run all take, in the order
// of a database's durable rename: the file flushed, then named, then its folder flushed. Each
// returns 0 or an errno, and a flush that fails is a failure. Only these (and the handles of
// FolderHandle.h) close, flush or sync anything.

enum class Flush {
    Data,  // the file's data and what reading it back needs (fdatasync)
    Whole, // its status too (fsync)
};

[[nodiscard]] int FlushFile(const PosixCalls &calls, int fd, Flush flush = Flush::Whole);
// So that the names made or removed in the folder open as folder outlive a power cut.
[[nodiscard]] int FlushFolder(const PosixCalls &calls, int folder);
// The whole volume that holds the open file or folder fd (syncfs).
[[nodiscard]] int FlushVolumeOf(const PosixCalls &calls, int fd);

// Gives partial in folder its name, never over another file unless replace, and flushes the
// folder. Where the folder cannot be flushed, a new name is taken back (it might not outlive a
// power cut, and whoever reads it would take it for done); a name that replaced an older file
// stays, as either file is sound.
[[nodiscard]] int NameDurably(const PosixCalls &calls, int folder, const std::string &partial,
                              const std::string &name, bool replace = false);

// A new file with text in folder: written whole under partial, flushed and closed (some file
// systems report a late write error only there), then named durably. Nothing is left under
// either name where a step fails.
[[nodiscard]] int CreateFileDurably(const PosixCalls &calls, int folder, const std::string &partial,
                                    const std::string &name, std::string_view text, Flush flush,
                                    bool replace = false);

// Removes name from folder and flushes the folder.
[[nodiscard]] int UnlinkDurably(const PosixCalls &calls, int folder, const std::string &name);
