// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestSupport.h"
#include "controls/TDirectoryListBox.h"
#include "controls/TFileListBox.h"
#include "support/UnprivilegedChild.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>

namespace {

// The window started in a folder of three files, the destination folder holding one.
class MainWindowPreview : public ::testing::Test
{
protected:
    // Writes three files with mixed-case extensions into src and one into dst, each holding its
    // own name as contents. The form is created only afterwards, through the unique_ptr, so its
    // first listing already sees them. m_cwd has already made src the working folder by then.
    void SetUp() override
    {
        m_root.folder("src");
        m_root.folder("dst");
        for (const char *name : {"b.JPG", "a.txt", "C.png"})
            m_root.write(std::string("src/") + name, name);
        m_root.write("dst/old.txt", "old");
        m_form = std::make_unique<TForm1>();
    }

    QString text(const char *name) const { return shownText(child<QWidget>(*m_form, name)); }
    // The preview is the text that Lab_File shows.
    QString preview() const { return text("Lab_File"); }

    TempFolder m_root;
    // Declared after m_root, so the temporary folder exists before its src subfolder is made the
    // working folder.
    WorkingFolder m_cwd{m_root / "src"};
    std::unique_ptr<TForm1> m_form;
};

TEST_F(MainWindowPreview, StartsInTheWorkingFolderWithRealCountsAndPreview)
{
    m_form->show();
    for (const char *name : {"DLBox1", "DLBox2"}) {
        SCOPED_TRACE(name);
        // Both folder panes start in the working folder src.
        EXPECT_EQ(child<TDirectoryListBox>(*m_form, name)->Directory(), m_root / "src");
    }
    EXPECT_EQ(child<TFileListBox>(*m_form, "FLBox1")->count(), 3);
    EXPECT_EQ(text("Lab1"), QStringLiteral("Всего 3 файлов"));
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 3 файлов"));
    // With an empty prefix and start number 1, the first new name is 1 and the last is 1 + 3 − 1 =
    // 3 for three files.
    EXPECT_EQ(preview(), QStringLiteral("1\n\n3"));
}

// A working folder that can be entered but not listed (mode 0311, or another user's folder
// with execute only) is no start-up error: both panes start there, empty, and moving to
// another such folder works the same. Checked as an unprivileged user in a child process.
TEST(MainWindowStart, InAFolderThatCanBeEnteredButNotListedStartsWithEmptyLists)
{
    TempFolder root;
    root.folder("unlisted/sub");
    root.folder("other");
    root.write("unlisted/inside.txt", "x");
    const std::string unlisted = root / "unlisted";
    const std::string other = root / "other";
    // The root gets mode 0711 and both subfolders 0311, so other users can enter them but cannot
    // list them.
    ASSERT_EQ(chmod(root.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(unlisted.c_str(), 0311), 0);
    ASSERT_EQ(chmod(other.c_str(), 0311), 0);

    // The lambda returns 0 to 4; the runner supplies the other codes named in the failure message.
    const int result = unprivileged::run([&] {
        if (chdir(unlisted.c_str()) != 0)
            return 1;
        TForm1 form; // an error would come up in a box and hang the child until its time ends
        const auto *folders = form.findChild<TDirectoryListBox *>(QStringLiteral("DLBox1"));
        const auto *files = form.findChild<TFileListBox *>(QStringLiteral("FLBox1"));
        const auto *count = form.findChild<QLabel *>(QStringLiteral("Lab1"));
        // The length of the source chain is recorded before DLBox2 moves, so that the move can be
        // shown to leave DLBox1's selection on the last entry.
        const int chain = folders->count();
        if (folders->Directory() != unlisted || files->count() != 0 ||
            count->text() != QStringLiteral("Всего 0 файлов"))
            return 2;
        form.findChild<TDirectoryListBox *>(QStringLiteral("DLBox2"))->setDirectory(other);
        const auto *destination = form.findChild<TFileListBox *>(QStringLiteral("FLBox2"));
        if (destination->Directory() != other || destination->count() != 0)
            return 3;
        return folders->currentRow() == chain - 1 ? 0 : 4;
    });
    // Permissions are restored so the temporary tree can be removed; the results are not checked.
    chmod(unlisted.c_str(), 0755);
    chmod(other.c_str(), 0755);
    EXPECT_EQ(result, 0) << "1: cannot enter, 2: start-up lists, 3: the move, 4: the chain, "
                            "126: an error escaped, 142: an error box came up";
}

TEST_F(MainWindowPreview, MaskKeystrokesRefreshCountAndPreview)
{
    ASSERT_TRUE(showActive(m_form.get()));
    auto *mask = child<QLineEdit>(*m_form, "Edit1");
    mask->setFocus();
    struct Case
    {
        const char *mask;
        const char *count;
        const char *preview;
    };
    // "*.txt" matches only a.txt. An empty mask matches nothing, giving a last number of 1 + 0 − 1
    // = 0. For "*.*;a.*" the expected 4 is the three matches of *.* plus a.txt again from a.*.
    const Case cases[] = {
        {"*.txt", "Всего 1 файлов", "1\n\n1"},
        {"", "Всего 0 файлов", "1\n\n0"},
        {"*.*;a.*", "Всего 4 файлов", "1\n\n4"},
        {"*.zip", "Всего 0 файлов", "1\n\n0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        retype(mask, QString::fromUtf8(c.mask));
        EXPECT_EQ(mask->text(), QString::fromUtf8(c.mask));
        EXPECT_EQ(text("Lab1"), QString::fromUtf8(c.count));
        EXPECT_EQ(preview(), QString::fromUtf8(c.preview));
    }
    // Only the source mask was retyped, so the destination count stays at 3.
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 3 файлов"));
}

// Both panes start from one listing of the working folder; a keystroke in either mask field
// enumerates the folder afresh and sees what changed since.
TEST_F(MainWindowPreview, PanesStartAlikeAndAMaskKeystrokeReadsTheFolderAgain)
{
    const auto *files1 = child<TFileListBox>(*m_form, "FLBox1");
    const auto *files2 = child<TFileListBox>(*m_form, "FLBox2");
    // Checked before show(): both panes already hold the same listing straight after construction.
    EXPECT_EQ(files1->fullPaths(), files2->fullPaths());
    EXPECT_EQ(child<TDirectoryListBox>(*m_form, "DLBox1")->count(),
              child<TDirectoryListBox>(*m_form, "DLBox2")->count());
    ASSERT_TRUE(showActive(m_form.get()));
    // d.txt is written after the form has listed the folder, so it can only appear through a fresh
    // read.
    m_root.write("src/d.txt", "d");
    for (const char *field : {"Edit1", "Edit2"}) {
        SCOPED_TRACE(field);
        auto *mask = child<QLineEdit>(*m_form, field);
        mask->setFocus();
        retype(mask, QStringLiteral("*.txt"));
    }
    for (const TFileListBox *files : {files1, files2}) {
        // With "*.txt", a.txt and d.txt match, and d.txt is expected second, after a.txt.
        ASSERT_EQ(files->count(), 2);
        EXPECT_EQ(files->itemText(1), QStringLiteral("d.txt"));
    }
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 2 файлов"));
}

TEST_F(MainWindowPreview, FollowsPrefixAndStartNumberAsTyped)
{
    ASSERT_TRUE(showActive(m_form.get()));
    auto *prefix = child<QLineEdit>(*m_form, "Edit_Simv");
    auto *number = child<QLineEdit>(*m_form, "RxSpin_Numb");
    prefix->setFocus();
    typeText(prefix, QStringLiteral("Лето_"));
    EXPECT_EQ(preview(), QStringLiteral("Лето_1\n\nЛето_3"));

    number->setFocus();
    struct Case
    {
        const char *typed;
        const char *preview;
    };
    // The first number is zero-padded to the width of the last: 9999 to 10001 gives 09999, and 8
    // to 10 gives 08. -5 and -3 already have the same width. An empty field counts as 0, giving 0
    // to 2.
    const Case cases[] = {
        {"45", "Лето_45\n\nЛето_47"},         {"-5", "Лето_-5\n\nЛето_-3"},
        {"9999", "Лето_09999\n\nЛето_10001"}, {"", "Лето_0\n\nЛето_2"},
        {"8", "Лето_08\n\nЛето_10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        retype(number, QString::fromUtf8(c.typed));
        EXPECT_EQ(preview(), QString::fromUtf8(c.preview));
    }
}

TEST_F(MainWindowPreview, ShowsAPrefixAsTypedAndCutsItAtTheLabelsEdge)
{
    ASSERT_TRUE(showActive(m_form.get()));
    auto *label = child<QLabel>(*m_form, "Lab_File");
    const QRect place = label->geometry();
    auto *prefix = child<QLineEdit>(*m_form, "Edit_Simv");
    prefix->setFocus();
    // The prefix mixes markup and 52 W's, far wider than the label, so it tests both literal
    // display and clipping.
    const QString typed = QStringLiteral("<b>&amp;</b>") + QString(52, QLatin1Char('W'));
    typeText(prefix, typed);
    ASSERT_EQ(prefix->text(), typed);

    EXPECT_EQ(preview(), typed + QStringLiteral("1\n\n") + typed + QStringLiteral("3"));
    // Plain text, no wrapping and an unchanged geometry mean the markup shows literally and the
    // overlong line is cut at the label's edge rather than growing the label.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(label->geometry(), place);
}

// A prefix's bidirectional controls show by their names, so no new name shows in an order
// that is not its own; a screen reader gets each name isolated in its own direction.
TEST_F(MainWindowPreview, ShowsThePrefixsBidirectionalControlsByTheirNames)
{
    ASSERT_TRUE(showActive(m_form.get()));
    // setText is used so that U+202E and U+202C can be inserted directly; the preview must show
    // them as [RLO] and [PDF].
    child<QLineEdit>(*m_form, "Edit_Simv")->setText(QStringLiteral("\u202Eevil\u202C_"));
    EXPECT_EQ(preview(), QStringLiteral("[RLO]evil[PDF]_1\n\n[RLO]evil[PDF]_3"));
    // Each name in the accessible name is wrapped in U+2068 … U+2069, the Unicode first-strong and
    // pop directional isolates.
    EXPECT_EQ(child<QLabel>(*m_form, "Lab_File")->accessibleName(),
              QStringLiteral("Начальн: \u2068[RLO]evil[PDF]_1\u2069; "
                             "Конечн: \u2068[RLO]evil[PDF]_3\u2069"));
}

TEST_F(MainWindowPreview, LeavingTheNumberFieldClampsAndRefreshes)
{
    ASSERT_TRUE(showActive(m_form.get()));
    auto *number = child<QLineEdit>(*m_form, "RxSpin_Numb");
    number->setFocus();
    retype(number, QStringLiteral("9999"));
    // Leaving the field with Tab clamps 9999 to 9000, and the preview runs 9000 to 9000 + 3 − 1 =
    // 9002.
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("9000"));
    EXPECT_EQ(preview(), QStringLiteral("9000\n\n9002"));
}

TEST_F(MainWindowPreview, ExtensionAndModeLeaveThePreviewAlone)
{
    ASSERT_TRUE(showActive(m_form.get()));
    const QString before = preview();
    // The extension choice, the extension text and the delete check box are all changed, and none
    // of them may alter the preview.
    QTest::mouseClick(child<QWidget>(*m_form, "RGroup_Item1"), Qt::LeftButton, {}, QPoint(6, 14));
    auto *extension = child<QLineEdit>(*m_form, "Edit_Mask");
    extension->setFocus();
    retype(extension, QStringLiteral("jpeg"));
    QTest::mouseClick(child<QWidget>(*m_form, "CBox_Del"), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(preview(), before);
}

TEST_F(MainWindowPreview, ArrowButtonSendsTheDestinationToTheSourceFolder)
{
    ASSERT_TRUE(showActive(m_form.get()));
    auto *destination = child<TDirectoryListBox>(*m_form, "DLBox2");
    // Moving the destination pane to dst, which holds only old.txt, makes its count 1.
    destination->setDirectory(m_root / "dst");
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 1 файлов"));

    // After the arrow button the destination pane and its file list are both in src again, and the
    // count is back to 3.
    QTest::mouseClick(child<QWidget>(*m_form, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(destination->Directory(), m_root / "src");
    EXPECT_EQ(child<TFileListBox>(*m_form, "FLBox2")->Directory(), m_root / "src");
    EXPECT_EQ(text("Lab2"), QStringLiteral("Всего 3 файлов"));
}

} // namespace
