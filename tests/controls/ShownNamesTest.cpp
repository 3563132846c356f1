// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

#include <QListWidgetItem>
#include <gtest/gtest.h>
#include <string>

namespace {

struct BidiNameCase
{
    const char *name;
    const char *fileName; // UTF-8, as the file system holds it
    const char *shown;
};

// Every bidirectional formatting character, and the name that hides its own extension.
const BidiNameCase BidiNameCases[] = {
    {.name = "ALM", .fileName = "a\u061Cb", .shown = "a[ALM]b"},
    {.name = "LRM", .fileName = "a\u200Eb", .shown = "a[LRM]b"},
    {.name = "RLM", .fileName = "a\u200Fb", .shown = "a[RLM]b"},
    {.name = "LRE", .fileName = "a\u202Ab", .shown = "a[LRE]b"},
    {.name = "RLE", .fileName = "a\u202Bb", .shown = "a[RLE]b"},
    {.name = "PDF", .fileName = "a\u202Cb", .shown = "a[PDF]b"},
    {.name = "LRO", .fileName = "a\u202Db", .shown = "a[LRO]b"},
    {.name = "RLO", .fileName = "a\u202Eb", .shown = "a[RLO]b"},
    {.name = "LRI", .fileName = "a\u2066b", .shown = "a[LRI]b"},
    {.name = "RLI", .fileName = "a\u2067b", .shown = "a[RLI]b"},
    {.name = "FSI", .fileName = "a\u2068b", .shown = "a[FSI]b"},
    {.name = "PDI", .fileName = "a\u2069b", .shown = "a[PDI]b"},
    {.name = "overridden extension",
     .fileName = "\u202Eevil\u202C.gpj.txt",
     .shown = "[RLO]evil[PDF].gpj.txt"},
    {.name = "with a newline and Hebrew",
     .fileName = "\u05D0\u202E\n\u2069",
     .shown = "\u05D0[RLO]\u2424[PDI]"},
};

class BidiControlsInAName : public ::testing::TestWithParam<BidiNameCase>
{
};

// Both lists show each of them by its abbreviation, so no name shows in an order that is not
// its own; the name itself stays the bytes the file system gave.
TEST_P(BidiControlsInAName, ShowByTheirNamesInBothLists)
{
    const BidiNameCase &c = GetParam();
    TempFolder folder;
    folder.write(c.fileName);
    folder.folder(std::string("sub/") + c.fileName);

    TFileListBox files;
    files.setDirectory(folder.path());
    files.ensureRead();
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.model()->index(0, 0).data().toString(), QString::fromUtf8(c.shown));
    EXPECT_EQ(files.itemName(0), c.fileName);

    TDirectoryListBox folders;
    folders.setDirectory(folder / "sub");
    const QListWidgetItem *subfolder = folders.item(folders.count() - 1);
    ASSERT_NE(subfolder, nullptr);
    EXPECT_EQ(subfolder->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(folders.entryPath(folders.count() - 1), folder / "sub/" + c.fileName);
}

INSTANTIATE_TEST_SUITE_P(ShownNames, BidiControlsInAName, ::testing::ValuesIn(BidiNameCases),
                         CaseName<BidiNameCase>);

} // namespace
