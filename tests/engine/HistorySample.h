// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/history/HistoryRecord.h"

#include <gtest/gtest.h>
#include <string>

// A move of four files out of a folder whose name is no UTF-8 into another, of which the
// second failed; the third and fourth sent unrelated files to the home trash and to a
// volume's. Names hold newlines, spaces, a colon after digits and bytes that are no UTF-8.
inline RunHistoryRecord SampleHistory(const TrashPlaces &trash,
                                      const std::string &runId = "0123456789abcdef")
{
    RunHistoryRecord record;
    record.runId = runId;
    record.deleteSource = true;
    record.rule = {
        .Prefix = "pic\n ", .Start = 7, .Count = 4, .ExtensionKind = ekSource, .CustomExt = ""};
    record.destFolder = "/other dir/\n/";
    record.endedNs = 1700000001000000000;
    const std::string sourceFolder = "/photos \xff/";
    const std::string names[] = {"a\nb.JPG", "12:x", "\xff\xfe.jpg", "c d"};
    record.folders = {{sourceFolder, {2049, 77, 5}}, {record.destFolder, {2050, 0, 6}}};
    for (const std::size_t k : {0, 2, 3}) {
        const auto source = sourceFolder + names[k];
        const auto target = record.destFolder + MakeNewFileName(record.rule, 7 + k, source);
        // The third is known by its inode alone, as a rename on its volume leaves it.
        const std::int64_t mtime = k == 2 ? 0 : 1700000000123456789;
        record.files.push_back({k, source, target, {2050, 100 + k, std::int64_t(k % 2), mtime}});
    }
    const auto volumeTrash = "/media/usb stick/.Trash-" + std::to_string(trash.uid);
    record.trashed = {
        {2,
         {trash.homeTrash + "/info/old\n9.jpg.trashinfo", trash.homeTrash + "/files/old\n9.jpg"}},
        {3, {volumeTrash + "/info/\xfe.trashinfo", volumeTrash + "/files/\xfe"}}};
    return record;
}

inline void ExpectSameHistory(const RunHistoryRecord &a, const RunHistoryRecord &b)
{
    EXPECT_EQ(a.runId, b.runId);
    EXPECT_EQ(a.deleteSource, b.deleteSource);
    EXPECT_EQ(a.rule.Prefix, b.rule.Prefix);
    EXPECT_EQ(a.rule.Start, b.rule.Start);
    EXPECT_EQ(a.rule.Count, b.rule.Count);
    EXPECT_EQ(a.rule.ExtensionKind, b.rule.ExtensionKind);
    EXPECT_EQ(a.rule.CustomExt, b.rule.CustomExt);
    EXPECT_EQ(a.destFolder, b.destFolder);
    EXPECT_EQ(a.endedNs, b.endedNs);
    ASSERT_EQ(a.folders.size(), b.folders.size());
    for (std::size_t i = 0; i < a.folders.size(); ++i) {
        EXPECT_EQ(a.folders[i].path, b.folders[i].path);
        EXPECT_EQ(a.folders[i].volume, b.folders[i].volume);
    }
    ASSERT_EQ(a.files.size(), b.files.size());
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_EQ(a.files[i].position, b.files[i].position);
        EXPECT_EQ(a.files[i].source, b.files[i].source);
        EXPECT_EQ(a.files[i].target, b.files[i].target);
        EXPECT_EQ(a.files[i].left, b.files[i].left);
    }
    ASSERT_EQ(a.trashed.size(), b.trashed.size());
    for (std::size_t i = 0; i < a.trashed.size(); ++i) {
        EXPECT_EQ(a.trashed[i].position, b.trashed[i].position);
        EXPECT_EQ(a.trashed[i].entry, b.trashed[i].entry);
    }
}
