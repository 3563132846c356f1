// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
// A folder on the command line opens both panes there, as if the program had been started in
// it, however it is spelt.
#include "app/CommandLine.h"
#include "controls/FolderPath.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "ui/Unit1.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

struct StartFolderCase
{
    const char *name;
    // The photos folder, spelt from the test's working folder, or from the test's root when
    // it starts with "/".
    std::string argument;
};

class StartFolder : public testing::TestWithParam<StartFolderCase>
{
protected:
    void TearDown() override { setStartFolder({}); }

    TempFolder m_root;
};

TEST_P(StartFolder, BothPanesShowIt)
{
    m_root.write("photos/DSC_0001.JPG");
    m_root.write("photos/DSC_0002.JPG");
    m_root.folder("photos/raw");
    std::filesystem::create_directory_symlink(m_root / "photos", m_root / "link");
    WorkingFolder cwd(m_root / "elsewhere");
    const auto photos = std::filesystem::canonical(m_root / "photos").string();
    const std::string &spelling = GetParam().argument;
    const std::string argument = spelling.starts_with('/') ? m_root.path() + spelling : spelling;
    const char *argv[] = {"quillory", argument.c_str()};

    ASSERT_EQ(answerCommandLine(parseCommandLine(2, argv)), std::nullopt);
    TForm1 form;
    form.show();
    for (const char *side : {"1", "2"}) {
        SCOPED_TRACE(side);
        const auto *folders =
            form.findChild<TDirectoryListBox *>(QStringLiteral("DLBox") + QLatin1String(side));
        const auto *files =
            form.findChild<TFileListBox *>(QStringLiteral("FLBox") + QLatin1String(side));
        ASSERT_TRUE(folders && files);
        EXPECT_EQ(folders->Directory(), photos);
        EXPECT_EQ(files->Directory(), photos);
        ASSERT_EQ(files->count(), 2);
        EXPECT_EQ(files->itemName(0), "DSC_0001.JPG");
        EXPECT_EQ(files->itemName(1), "DSC_0002.JPG");
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, StartFolder,
                         testing::Values(StartFolderCase{"absolute", "/photos"},
                                         StartFolderCase{"relative", "../elsewhere/../photos/"},
                                         StartFolderCase{"through a link", "../link"}),
                         [](const testing::TestParamInfo<StartFolderCase> &info) {
                             return CaseName(std::string_view(info.param.name));
                         });

} // namespace
