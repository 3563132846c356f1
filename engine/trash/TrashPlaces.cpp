// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/trash/TrashPlaces.h"

#include "core/Path.h"
#include "engine/trash/Trash.h"
#include "engine/trash/TrashInfo.h"

#include <sys/stat.h>

// One of the places a desktop's Trash may live: the home trash, $topdir/.Trash/$uid or
// $topdir/.Trash-$uid, with the entry's info file beside its file.
std::optional<std::string> TrashTopdir(const TrashEntry &entry, const TrashPlaces &trash)
{
    const auto name = baseName(entry.filePath);
    const auto files = folderPrefix(entry.filePath);
    if (!isSingleName(name) || !files.ends_with("/files/"))
        return std::nullopt;
    const auto place = files.substr(0, files.size() - std::string_view("files/").size());
    std::string info(place);
    info += "info/";
    info += name;
    info += TrashInfoSuffix;
    if (entry.infoPath != info)
        return std::nullopt;
    if (!trash.homeTrash.empty() && place == withTrailingSlash(trash.homeTrash))
        return std::string();
    const auto uid = std::to_string(trash.uid);
    for (const auto &tail : {"/.Trash/" + uid + "/", "/.Trash-" + uid + "/"}) {
        if (place.ends_with(tail) && isNormalFolderPrefix(place))
            return std::string(place.substr(0, place.size() - tail.size() + 1));
    }
    return std::nullopt;
}

// A trash other than the home trash lies at the top of the volume that holds the file it
// takes: its top folder is on that file's device, and its parent on another (or it is "/").
bool TrashAtVolumeTop(const TrashEntry &entry, const std::string &original, const PosixCalls &calls,
                      const TrashPlaces &trash)
{
    const auto topdir = TrashTopdir(entry, trash).value_or("");
    if (topdir.empty())
        return true;
    const std::string top = topdir == "/" ? topdir : topdir.substr(0, topdir.size() - 1);
    const std::string folder(folderOf(original));
    struct stat topSt, parentSt, folderSt;
    if (calls.stat(top.c_str(), &topSt) != 0 || calls.stat(folder.c_str(), &folderSt) != 0 ||
        topSt.st_dev != folderSt.st_dev)
        return false;
    return top == "/" || (calls.stat(std::string(folderOf(top)).c_str(), &parentSt) == 0 &&
                          parentSt.st_dev != topSt.st_dev);
}
