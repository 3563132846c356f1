// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The pure parts of the freedesktop.org Trash: what an entry is called and what its
// .trashinfo file says. Names are bytes throughout.

inline constexpr std::string_view TrashInfoSuffix = ".trashinfo";

// The path with every byte escaped as %XX except the unreserved characters of URLs
// (letters, digits and - _ . ! ~ * ' ( )) and the separator "/".
std::string PercentEncodePath(std::string_view path);

// The local time as YYYY-MM-DDThh:mm:ss.
std::string TrashDeletionDate(const std::tm &local);

// What the info file records as the original location: the path relative to topdir when it
// lies below it (so the entry survives the volume being mounted elsewhere), else the
// absolute path. An empty topdir (the home trash) always gives the absolute path.
std::string TrashOriginalLocation(std::string_view absolutePath, std::string_view topdir);

// The whole text of a .trashinfo file.
std::string TrashInfoText(std::string_view originalLocation, const std::tm &deletedLocal);

// The name to try at the given attempt for a file once called originalName: the name itself,
// then with a number before its extension (photo.2.jpg, photo.3.jpg, ...), and past those
// with noise in its place. Always short enough for its info file's name to fit a folder entry.
std::string TrashEntryName(std::string_view originalName, unsigned attempt, std::uint64_t noise);

// How many numbered names are tried before noise takes over.
inline constexpr unsigned TrashNumberedAttempts = 16;
