// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system/DurableFiles.h"

#include "engine/system/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Turns a call's result into 0 on success or the errno it left otherwise, so every helper here
// returns 0 or an errno.
int errorOf(int result)
{
    return result == 0 ? 0 : errno;
}

} // namespace

int FlushFile(const PosixCalls &calls, int fd, Flush flush)
{
    return errorOf(flush == Flush::Data ? calls.fdatasync(fd) : calls.fsync(fd));
}

int FlushFolder(const PosixCalls &calls, int folder)
{
    return errorOf(calls.fsync(folder));
}

int FlushVolumeOf(const PosixCalls &calls, int fd)
{
    return errorOf(calls.syncfs(fd));
}

int NameDurably(const PosixCalls &calls, int folder, const std::string &partial,
                const std::string &name, bool replace)
{
    // Without replace, RENAME_NOREPLACE makes the rename fail rather than take over an existing
    // name, and nothing is flushed then.
    if (calls.rename(folder, partial.c_str(), folder, name.c_str(),
                     replace ? 0 : RENAME_NOREPLACE) != 0)
        return errno;
    const int error = FlushFolder(calls, folder);
    // A replaced name stays even when the flush fails.
    if (error && !replace)
        calls.unlink(folder, name.c_str());
    return error;
}

int CreateFileDurably(const PosixCalls &calls, int folder, const std::string &partial,
                      const std::string &name, std::string_view text, Flush flush, bool replace)
{
    // O_EXCL with O_NOFOLLOW fails where anything, a symbolic link included, already bears
    // partial, so nothing is ever written through it.
    FileHandle file(calls, calls.open(folder, partial.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file)
        return errno;
    int error = WriteAll(calls, file.fd(), text.data(), text.size());
    if (!error)
        error = FlushFile(calls, file.fd(), flush);
    // The close runs after any earlier failure too; its error counts only when nothing failed
    // before, so the first failure is returned.
    if (const int closeError = file.close(); !error)
        error = closeError;
    if (!error)
        error = NameDurably(calls, folder, partial, name, replace);
    // After a rename that took place, partial no longer exists and this unlink finds nothing.
    if (error)
        calls.unlink(folder, partial.c_str());
    return error;
}

int UnlinkDurably(const PosixCalls &calls, int folder, const std::string &name)
{
    if (calls.unlink(folder, name.c_str()) != 0)
        return errno;
    return FlushFolder(calls, folder);
}
