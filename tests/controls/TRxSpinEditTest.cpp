// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TRxSpinEdit.h"

#include "controls/TRxSpinButton.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The window around the field: records the keys the field passes on.
class KeyRecordingWindow : public QWidget
{
public:
    // Key codes of every key press that reached the window. In Qt an ignored key event is passed
    // on to the parent widget, so a key the field used up never lands here.
    QList<int> passedKeys;

protected:
    // Only records the key. It does not call the base handler, so nothing else in the window
    // reacts to passed keys during a test.
    void keyPressEvent(QKeyEvent *event) override { passedKeys.append(event->key()); }
};

// Fixture with a spin field limited to 0..9000 and holding 1, plus a push button that can take the
// focus away from it. Many expected counts rely on this starting text "1".
class TRxSpinEditTest : public ::testing::Test
{
protected:
    // The window must be shown and active before any test moves focus, because focus changes only
    // take effect in the active window. The field's parts are found by the object names
    // "spinButton" and "repeatTimer", so renaming those children makes every test fail in setup.
    void SetUp() override
    {
        window.resize(200, 80);
        spin = new TRxSpinEdit(&window);
        spin->setGeometry(10, 10, 56, 20);
        spin->setMinValue(0);
        spin->setMaxValue(9000);
        // Setting the value here writes "1" before any spy exists. Tests that expect no change for
        // "1" depend on this.
        spin->setValue(1);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(100, 10, 60, 25);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // findChild searches all descendants, so the button need not be a direct child of the
        // field.
        button = spin->findChild<TRxSpinButton *>(QStringLiteral("spinButton"));
        ASSERT_NE(button, nullptr);
        repeatTimer = button->findChild<QTimer *>(QStringLiteral("repeatTimer"));
        ASSERT_NE(repeatTimer, nullptr);
    }

    // TabFocusReason counts as really entering the field. Later tests show that focus lost for
    // ActiveWindowFocusReason or PopupFocusReason is not treated as leaving it.
    void focusField()
    {
        spin->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spin->hasFocus());
    }

    // Puts text into the field as the user would have left it, focus still inside.
    void enterText(const QString &text)
    {
        // Selecting all and then inserting replaces the whole text in one step. The insert is not
        // put through the key filter, so texts such as "$1F" or "-" go in even though a typed "$"
        // is refused.
        focusField();
        spin->selectAll();
        spin->insert(text);
        // Checks that nothing trimmed or reformatted the text on the way in. This includes "0045",
        // which stays as written.
        ASSERT_EQ(spin->text(), text);
    }

    // (2,2) lies in the upper-left triangle. The down point sits three pixels inside the
    // lower-right corner, so x/width + y/height is above 1 for any button size.
    QPoint upPoint() const { return {2, 2}; }
    QPoint downPoint() const { return {button->width() - 3, button->height() - 3}; }

    // The window is the Qt parent of the field and of the other button. The raw pointers below own
    // nothing and die with the window when the fixture is destroyed.
    KeyRecordingWindow window;
    TRxSpinEdit *spin = nullptr;
    QPushButton *other = nullptr;
    TRxSpinButton *button = nullptr;
    QTimer *repeatTimer = nullptr;
};

} // namespace

// No case text parses to -77, so a result equal to it can only mean the text was rejected.
constexpr long double fallback = -77;

struct ReadsDecimalAndHexadecimalTextElseTheFallbackCase
{
    const char *name;
    const char *text;
    long double expected;
};

// The accepted forms are optional leading blanks, then either one sign with ASCII decimal digits,
// or an unsigned $, x, X, 0x or 0X prefix with hex digits. Example: "$1F" gives 1*16 + 15 = 31.
// Anything after the digits, including a blank, rejects the text. Values outside the signed 32-bit
// range, such as 2147483648, also fall back.
const ReadsDecimalAndHexadecimalTextElseTheFallbackCase
    ReadsDecimalAndHexadecimalTextElseTheFallbackCases[] = {
        {.name = "plain", .text = "12", .expected = 12},
        {.name = "leading blanks", .text = "  12", .expected = 12},
        {.name = "plus sign", .text = "+7", .expected = 7},
        {.name = "minus sign", .text = "-5", .expected = -5},
        {.name = "leading zeros", .text = "0045", .expected = 45},
        {.name = "negative zero", .text = "-0", .expected = 0},
        {.name = "dollar hex", .text = "$1F", .expected = 31},
        {.name = "x hex", .text = "x1f", .expected = 31},
        {.name = "capital x hex", .text = "X1F", .expected = 31},
        {.name = "0x hex", .text = "0x1F", .expected = 31},
        {.name = "0X hex", .text = "0X1f", .expected = 31},
        {.name = "blanks before hex", .text = " $A", .expected = 10},
        {.name = "largest 32-bit", .text = "2147483647", .expected = 2147483647},
        {.name = "smallest 32-bit", .text = "-2147483648", .expected = -2147483648.0L},
        {.name = "empty", .text = "", .expected = fallback},
        {.name = "only blanks", .text = "   ", .expected = fallback},
        {.name = "lone minus", .text = "-", .expected = fallback},
        {.name = "lone plus", .text = "+", .expected = fallback},
        {.name = "sign after digits", .text = "12-", .expected = fallback},
        {.name = "blank inside", .text = "1 2", .expected = fallback},
        {.name = "trailing blank", .text = "12 ", .expected = fallback},
        {.name = "two signs", .text = "--1", .expected = fallback},
        {.name = "dollar alone", .text = "$", .expected = fallback},
        {.name = "0x alone", .text = "0x", .expected = fallback},
        {.name = "x alone", .text = "x", .expected = fallback},
        {.name = "signed hex", .text = "-$1F", .expected = fallback},
        {.name = "plus hex", .text = "+x1", .expected = fallback},
        {.name = "bad hex digit", .text = "$1G", .expected = fallback},
        {.name = "decimal with hex digit", .text = "1F", .expected = fallback},
        {.name = "fraction", .text = "1.5", .expected = fallback},
        {.name = "blank after sign", .text = "- 5", .expected = fallback},
        {.name = "beyond 32 bits", .text = "2147483648", .expected = fallback},
        {.name = "below 32 bits", .text = "-2147483649", .expected = fallback},
};

class ReadsDecimalAndHexadecimalTextElseTheFallback
    : public ::testing::Test,
      public ::testing::WithParamInterface<ReadsDecimalAndHexadecimalTextElseTheFallbackCase>
{
};

TEST_P(ReadsDecimalAndHexadecimalTextElseTheFallback, Case)
{
    const ReadsDecimalAndHexadecimalTextElseTheFallbackCase &c = GetParam();
    // parseValue is static, so these cases need no widget or fixture.
    EXPECT_EQ(TRxSpinEdit::parseValue(QString::fromUtf8(c.text), fallback), c.expected);
    // Runs in every instance: the non-ASCII digits are rejected whatever case is being checked.
    EXPECT_EQ(TRxSpinEdit::parseValue(QStringLiteral("١٢"), fallback), fallback)
        << "only ASCII digits count";
}

INSTANTIATE_TEST_SUITE_P(TRxSpinEditParseTest, ReadsDecimalAndHexadecimalTextElseTheFallback,
                         ::testing::ValuesIn(ReadsDecimalAndHexadecimalTextElseTheFallbackCases),
                         CaseName<ReadsDecimalAndHexadecimalTextElseTheFallbackCase>);

using Part = TRxSpinButton::Part;

struct UpperLeftTriangleStepsUpLowerRightDownCase
{
    const char *name;
    QPointF pos;
    Part expected;
};

// In the 16x16 square, Up holds exactly when x + y < 16. For example, (7,8) gives 15 and is Up,
// while (8,8) gives 16 and is Down, so a point on the diagonal falls to Down. Coordinates must
// satisfy 0 <= x < width and 0 <= y < height, otherwise the result is None; (15,15) is inside and
// (16,15) is not.
const UpperLeftTriangleStepsUpLowerRightDownCase UpperLeftTriangleStepsUpLowerRightDownCases[] = {
    {.name = "top-left corner", .pos = {0, 0}, .expected = Part::Up},
    {.name = "near bottom-left corner", .pos = {0, 15}, .expected = Part::Up},
    {.name = "near top-right corner", .pos = {15, 0}, .expected = Part::Up},
    {.name = "just above the diagonal", .pos = {7, 8}, .expected = Part::Up},
    {.name = "on the diagonal", .pos = {8, 8}, .expected = Part::Down},
    {.name = "bottom-right corner", .pos = {15, 15}, .expected = Part::Down},
    {.name = "right edge middle", .pos = {15, 8}, .expected = Part::Down},
    {.name = "left of the button", .pos = {-1, 5}, .expected = Part::None},
    {.name = "below the button", .pos = {5, 16}, .expected = Part::None},
    {.name = "right of the button", .pos = {16, 15}, .expected = Part::None},
};

class UpperLeftTriangleStepsUpLowerRightDown
    : public ::testing::Test,
      public ::testing::WithParamInterface<UpperLeftTriangleStepsUpLowerRightDownCase>
{
};

TEST_P(UpperLeftTriangleStepsUpLowerRightDown, Case)
{
    const UpperLeftTriangleStepsUpLowerRightDownCase &c = GetParam();
    const QSizeF size(16, 16);
    EXPECT_EQ(TRxSpinButton::partAt(size, c.pos), c.expected);
    // The split scales with the size, not at 45 degrees. The cases fit x/width + y/height < 1:
    // (20,2) gives about 0.87 and is Up, (20,5) gives about 1.17 and is Down.
    EXPECT_EQ(TRxSpinButton::partAt(QSizeF(30, 10), {20, 2}), Part::Up) << "wide button";
    EXPECT_EQ(TRxSpinButton::partAt(QSizeF(30, 10), {20, 5}), Part::Down) << "wide button";
}

INSTANTIATE_TEST_SUITE_P(TRxSpinButtonTest, UpperLeftTriangleStepsUpLowerRightDown,
                         ::testing::ValuesIn(UpperLeftTriangleStepsUpLowerRightDownCases),
                         CaseName<UpperLeftTriangleStepsUpLowerRightDownCase>);

struct SettingValueClampsRoundsAndWritesOnlyAChangedTextCase
{
    const char *name;
    const char *startText;
    long double value;
    const char *expectedText;
    int expectedChanges;
};

// setValue clamps to 0..9000 and rounds half to even, so 2.5 becomes 2. NaN ends at the minimum
// and infinity at the maximum. The text is written, and changed emitted, only when the new text
// differs from the current one. So "0045" with 45 still emits once, while "9000" with 9001 emits
// nothing.
const SettingValueClampsRoundsAndWritesOnlyAChangedTextCase
    SettingValueClampsRoundsAndWritesOnlyAChangedTextCases[] = {
        {.name = "in range",
         .startText = "1",
         .value = 42,
         .expectedText = "42",
         .expectedChanges = 1},
        {.name = "equal text",
         .startText = "1",
         .value = 1,
         .expectedText = "1",
         .expectedChanges = 0},
        {.name = "equal number, other text",
         .startText = "0045",
         .value = 45,
         .expectedText = "45",
         .expectedChanges = 1},
        {.name = "below the minimum",
         .startText = "5",
         .value = -3,
         .expectedText = "0",
         .expectedChanges = 1},
        {.name = "above the maximum",
         .startText = "5",
         .value = 12345,
         .expectedText = "9000",
         .expectedChanges = 1},
        {.name = "at the maximum already",
         .startText = "9000",
         .value = 9001,
         .expectedText = "9000",
         .expectedChanges = 0},
        {.name = "rounds down",
         .startText = "1",
         .value = 2.4L,
         .expectedText = "2",
         .expectedChanges = 1},
        {.name = "rounds up",
         .startText = "1",
         .value = 2.6L,
         .expectedText = "3",
         .expectedChanges = 1},
        {.name = "half to even",
         .startText = "1",
         .value = 2.5L,
         .expectedText = "2",
         .expectedChanges = 1},
        {.name = "not a number",
         .startText = "5",
         .value = std::numeric_limits<long double>::quiet_NaN(),
         .expectedText = "0",
         .expectedChanges = 1},
        {.name = "infinity",
         .startText = "5",
         .value = std::numeric_limits<long double>::infinity(),
         .expectedText = "9000",
         .expectedChanges = 1},
};

// Derives from the fixture so the 0..9000 range from SetUp applies to every case.
class SettingValueClampsRoundsAndWritesOnlyAChangedText
    : public TRxSpinEditTest,
      public ::testing::WithParamInterface<SettingValueClampsRoundsAndWritesOnlyAChangedTextCase>
{
};

TEST_P(SettingValueClampsRoundsAndWritesOnlyAChangedText, Case)
{
    const SettingValueClampsRoundsAndWritesOnlyAChangedTextCase &c = GetParam();
    // The start text is set before the spy exists, so its own change is not counted.
    spin->setText(QString::fromUtf8(c.startText));
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    spin->setValue(c.value);
    EXPECT_EQ(spin->text(), QString::fromUtf8(c.expectedText));
    EXPECT_EQ(changed.count(), c.expectedChanges);
}

INSTANTIATE_TEST_SUITE_P(
    TRxSpinEditTest, SettingValueClampsRoundsAndWritesOnlyAChangedText,
    ::testing::ValuesIn(SettingValueClampsRoundsAndWritesOnlyAChangedTextCases),
    CaseName<SettingValueClampsRoundsAndWritesOnlyAChangedTextCase>);

// setText from code emits changed exactly when the text differs. "1" equals the text SetUp left,
// so it emits nothing.
TEST_F(TRxSpinEditTest, ChangedFiresOncePerTextChangeFromCode)
{
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    spin->setText(QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 0) << "equal text";
    spin->setText(QStringLiteral("17"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(spin->Value(), 17);
}

// Value parses the text without clamping, so 9999 and -5 come back as they are. Only unparseable
// text falls back, and the fallback is the current minimum: 0 first, then 3.
TEST_F(TRxSpinEditTest, ValueReadsTheTextUnclampedAndFallsBackToMinValue)
{
    spin->setText(QStringLiteral("9999"));
    EXPECT_EQ(spin->Value(), 9999);
    spin->setText(QStringLiteral("-5"));
    EXPECT_EQ(spin->Value(), -5);
    spin->setText(QString());
    EXPECT_EQ(spin->Value(), 0);
    spin->setMinValue(3);
    EXPECT_EQ(spin->Value(), 3);
}

// Each accepted keystroke is its own edit. "-12" gives three changes, and one Backspace plus one
// Delete give two more, for five in all.
TEST_F(TRxSpinEditTest, TypedDigitsAndSignsGoInEachFiringChangedOnce)
{
    enterText(QString());
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QSignalSpy refused(spin, &TRxSpinEdit::inputRefused);
    QTest::keyClicks(spin, QStringLiteral("-12"));
    EXPECT_EQ(spin->text(), QStringLiteral("-12"));
    EXPECT_EQ(spin->Value(), -12);
    EXPECT_EQ(changed.count(), 3);
    QTest::keyClick(spin, Qt::Key_Backspace);
    EXPECT_EQ(spin->text(), QStringLiteral("-1"));
    // Home moves the cursor before the "-", so Delete removes the sign and leaves "1".
    QTest::keyClick(spin, Qt::Key_Home);
    QTest::keyClick(spin, Qt::Key_Delete);
    EXPECT_EQ(spin->text(), QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(refused.count(), 0);
    EXPECT_TRUE(window.passedKeys.isEmpty());
}

struct OtherCharactersAreRefusedWithABeepAndNoChangeCase
{
    const char *name;
    QString text;
    Qt::KeyboardModifiers modifiers;
};

// Only ASCII digits and signs pass when typed. A typed "$" is refused although a pasted "$1F" is
// kept. Alt or Meta with a letter, and a keypad full stop, are refused too.
const OtherCharactersAreRefusedWithABeepAndNoChangeCase
    OtherCharactersAreRefusedWithABeepAndNoChangeCases[] = {
        {.name = "letter", .text = QStringLiteral("a"), .modifiers = Qt::NoModifier},
        {.name = "blank", .text = QStringLiteral(" "), .modifiers = Qt::NoModifier},
        {.name = "full stop", .text = QStringLiteral("."), .modifiers = Qt::NoModifier},
        {.name = "dollar", .text = QStringLiteral("$"), .modifiers = Qt::ShiftModifier},
        {.name = "Cyrillic letter", .text = QStringLiteral("ж"), .modifiers = Qt::NoModifier},
        {.name = "non-ASCII digit", .text = QStringLiteral("٣"), .modifiers = Qt::NoModifier},
        {.name = "zero-width joiner",
         .text = QStringLiteral("\u200D"),
         .modifiers = Qt::NoModifier},
        {.name = "letter with Alt", .text = QStringLiteral("a"), .modifiers = Qt::AltModifier},
        {.name = "letter with Meta", .text = QStringLiteral("a"), .modifiers = Qt::MetaModifier},
        {.name = "keypad full stop", .text = QStringLiteral("."), .modifiers = Qt::KeypadModifier},
};

class OtherCharactersAreRefusedWithABeepAndNoChange
    : public TRxSpinEditTest,
      public ::testing::WithParamInterface<OtherCharactersAreRefusedWithABeepAndNoChangeCase>
{
};

TEST_P(OtherCharactersAreRefusedWithABeepAndNoChange, Case)
{
    const OtherCharactersAreRefusedWithABeepAndNoChangeCase &c = GetParam();
    enterText(QStringLiteral("12"));
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QSignalSpy refused(spin, &TRxSpinEdit::inputRefused);
    // The key code is Key_unknown, so the filter has to decide on the event's text and modifiers
    // alone.
    QTest::sendKeyEvent(QTest::Click, spin, Qt::Key_unknown, c.text, c.modifiers);
    EXPECT_EQ(spin->text(), QStringLiteral("12"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(refused.count(), 1);
    // A refused character is still used up. It beeps through inputRefused rather than passing to
    // the window.
    EXPECT_FALSE(window.passedKeys.contains(Qt::Key_unknown));
}

INSTANTIATE_TEST_SUITE_P(TRxSpinEditTest, OtherCharactersAreRefusedWithABeepAndNoChange,
                         ::testing::ValuesIn(OtherCharactersAreRefusedWithABeepAndNoChangeCases),
                         CaseName<OtherCharactersAreRefusedWithABeepAndNoChangeCase>);

// The field keeps at most four characters. The fifth typed digit is dropped without a change, so
// five keys give four changes.
TEST_F(TRxSpinEditTest, CutAndPasteWorkWithinFourCharacters)
{
    enterText(QString());
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QTest::keyClicks(spin, QStringLiteral("12345"));
    EXPECT_EQ(spin->text(), QStringLiteral("1234"));
    EXPECT_EQ(changed.count(), 4);

    // Writes the real system clipboard, so this test overwrites whatever the user had copied.
    QApplication::clipboard()->setText(QStringLiteral("567890"));
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    // The paste replaces the selection and is cut to four characters: "567890" becomes "5678" in a
    // single change.
    EXPECT_EQ(spin->text(), QStringLiteral("5678"));
    EXPECT_EQ(changed.count(), 5);

    spin->setSelection(0, 2);
    // Cutting the first two characters counts as one change and puts them on the clipboard.
    QTest::keyClick(spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("78"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("56"));
    EXPECT_EQ(changed.count(), 6);
}

// A paste bypasses the key filter, so "$1F" stays as typed text worth 31. Leaving the field does
// not rewrite it, because 31 is inside the range.
TEST_F(TRxSpinEditTest, PastedHexadecimalTextReadsAsItsNumberAndStaysWhenLeft)
{
    enterText(QString());
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QSignalSpy refused(spin, &TRxSpinEdit::inputRefused);
    QApplication::clipboard()->setText(QStringLiteral("$1F"));
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("$1F"));
    EXPECT_EQ(spin->Value(), 31);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(refused.count(), 0) << "a paste is not filtered";
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(spin->text(), QStringLiteral("$1F"));
    EXPECT_EQ(changed.count(), 1);
}

// Return and keypad Enter are accepted without a beep, so they reach neither the window nor
// inputRefused. Escape is ignored, so it propagates to the window, and the text stays "7".
TEST_F(TRxSpinEditTest, EnterIsSwallowedSilentlyAndEscapeGoesToTheWindow)
{
    enterText(QStringLiteral("7"));
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QSignalSpy refused(spin, &TRxSpinEdit::inputRefused);
    QTest::keyClick(spin, Qt::Key_Return);
    QTest::keyClick(spin, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(window.passedKeys.isEmpty());
    EXPECT_EQ(refused.count(), 0) << "no beep";
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_EQ(window.passedKeys, QList<int>{Qt::Key_Escape});
    EXPECT_EQ(spin->text(), QStringLiteral("7"));
    EXPECT_EQ(changed.count(), 0);
}

struct ArrowKeysStepWithinTheLimitsCase
{
    const char *name;
    QString startText;
    Qt::Key key;
    QString expectedText;
    int expectedChanges;
};

// An arrow steps one from Value, meaning the parsed and unclamped text, and then clamps. "$1F" up
// gives 32, written in decimal. "-5" up gives -4, clamped to 0. Empty text reads as the minimum 0,
// and down gives -1, clamped to "0"; that still counts as one change, from "" to "0". A step that
// clamps back to the same text, such as 9000 up, emits nothing.
const ArrowKeysStepWithinTheLimitsCase ArrowKeysStepWithinTheLimitsCases[] = {
    {.name = "up",
     .startText = QStringLiteral("1"),
     .key = Qt::Key_Up,
     .expectedText = QStringLiteral("2"),
     .expectedChanges = 1},
    {.name = "down",
     .startText = QStringLiteral("5"),
     .key = Qt::Key_Down,
     .expectedText = QStringLiteral("4"),
     .expectedChanges = 1},
    {.name = "up at the maximum",
     .startText = QStringLiteral("9000"),
     .key = Qt::Key_Up,
     .expectedText = QStringLiteral("9000"),
     .expectedChanges = 0},
    {.name = "down at the minimum",
     .startText = QStringLiteral("0"),
     .key = Qt::Key_Down,
     .expectedText = QStringLiteral("0"),
     .expectedChanges = 0},
    {.name = "leading zeros",
     .startText = QStringLiteral("0045"),
     .key = Qt::Key_Up,
     .expectedText = QStringLiteral("46"),
     .expectedChanges = 1},
    {.name = "hexadecimal",
     .startText = QStringLiteral("$1F"),
     .key = Qt::Key_Up,
     .expectedText = QStringLiteral("32"),
     .expectedChanges = 1},
    {.name = "below the range",
     .startText = QStringLiteral("-5"),
     .key = Qt::Key_Up,
     .expectedText = QStringLiteral("0"),
     .expectedChanges = 1},
    {.name = "above the range",
     .startText = QStringLiteral("9999"),
     .key = Qt::Key_Down,
     .expectedText = QStringLiteral("9000"),
     .expectedChanges = 1},
    {.name = "empty",
     .startText = QString(),
     .key = Qt::Key_Down,
     .expectedText = QStringLiteral("0"),
     .expectedChanges = 1},
    {.name = "not a number",
     .startText = QStringLiteral("-"),
     .key = Qt::Key_Up,
     .expectedText = QStringLiteral("1"),
     .expectedChanges = 1},
};

class ArrowKeysStepWithinTheLimits
    : public TRxSpinEditTest,
      public ::testing::WithParamInterface<ArrowKeysStepWithinTheLimitsCase>
{
};

TEST_P(ArrowKeysStepWithinTheLimits, Case)
{
    const ArrowKeysStepWithinTheLimitsCase &c = GetParam();
    enterText(c.startText);
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QTest::keyClick(spin, c.key);
    EXPECT_EQ(spin->text(), c.expectedText);
    EXPECT_EQ(changed.count(), c.expectedChanges);
    // Both arrow keys are accepted even when nothing changes.
    EXPECT_TRUE(window.passedKeys.isEmpty()) << "the arrow keys are used up";
}

INSTANTIATE_TEST_SUITE_P(TRxSpinEditTest, ArrowKeysStepWithinTheLimits,
                         ::testing::ValuesIn(ArrowKeysStepWithinTheLimitsCases),
                         CaseName<ArrowKeysStepWithinTheLimitsCase>);

struct LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCase
{
    const char *name;
    QString typed;
    QString expectedText;
    int expectedChanges;
};

// Leaving clamps only text that parses and lies outside the range. Unparseable text ("", "-", "+")
// stays as it is. In-range text keeps its spelling, so "0045" and "-0" are not normalised.
const LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCase
    LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCases[] = {
        {.name = "above the range",
         .typed = QStringLiteral("9999"),
         .expectedText = QStringLiteral("9000"),
         .expectedChanges = 1},
        {.name = "below the range",
         .typed = QStringLiteral("-5"),
         .expectedText = QStringLiteral("0"),
         .expectedChanges = 1},
        {.name = "empty", .typed = QString(), .expectedText = QString(), .expectedChanges = 0},
        {.name = "lone minus",
         .typed = QStringLiteral("-"),
         .expectedText = QStringLiteral("-"),
         .expectedChanges = 0},
        {.name = "lone plus",
         .typed = QStringLiteral("+"),
         .expectedText = QStringLiteral("+"),
         .expectedChanges = 0},
        {.name = "leading zeros in range",
         .typed = QStringLiteral("0045"),
         .expectedText = QStringLiteral("0045"),
         .expectedChanges = 0},
        {.name = "minus zero",
         .typed = QStringLiteral("-0"),
         .expectedText = QStringLiteral("-0"),
         .expectedChanges = 0},
};

class LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActs
    : public TRxSpinEditTest,
      public ::testing::WithParamInterface<
          LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCase>
{
};

TEST_P(LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActs, Case)
{
    const LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCase &c = GetParam();
    QString textWhenPressed;
    // Records the text at the moment the other button emits pressed. This proves the clamp
    // happened on focus out, before that control acted, and not later.
    QObject::connect(other, &QPushButton::pressed, [&] { textWhenPressed = spin->text(); });
    enterText(c.typed);
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QTest::mouseClick(other, Qt::LeftButton);
    // The mouse press moved the focus, so the field really was left.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(spin->text(), c.expectedText);
    EXPECT_EQ(textWhenPressed, c.expectedText);
    EXPECT_EQ(changed.count(), c.expectedChanges);
}

INSTANTIATE_TEST_SUITE_P(
    TRxSpinEditTest, LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActs,
    ::testing::ValuesIn(LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCases),
    CaseName<LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActsCase>);

// Leaving with Tab clamps just like a mouse click elsewhere: 9999 becomes 9000.
TEST_F(TRxSpinEditTest, TabOutOfTheFieldAlsoPutsItIntoRange)
{
    enterText(QStringLiteral("9999"));
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_FALSE(spin->hasFocus());
    EXPECT_EQ(spin->text(), QStringLiteral("9000"));
}

TEST_F(TRxSpinEditTest, SwitchingToAnotherWindowOrAMenuDoesNotLeaveTheField)
{
    // Both reasons leave the text unclamped, because the user has not really left the field.
    // enterText refocuses and reselects on each pass, so the two rounds do not affect each other.
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        SCOPED_TRACE(int(reason));
        enterText(QStringLiteral("9999"));
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        // A synthetic focus out is sent straight to the field, so only its reaction to the reason
        // is tested, without moving the real focus.
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(spin, &focusOut);
        EXPECT_EQ(spin->text(), QStringLiteral("9999"));
        EXPECT_EQ(changed.count(), 0);
    }
}

// Starts with the focus on the other button, so the first press must pull the focus into the field
// before it steps.
TEST_F(TRxSpinEditTest, APressOnATriangleFocusesTheFieldThenStepsOnce)
{
    other->setFocus();
    bool focusedAtChange = false;
    // focusedAtChange is captured inside the changed signal, which proves the focus arrived before
    // the step, not after it.
    QObject::connect(spin, &TRxSpinEdit::changed, [&] { focusedAtChange = spin->hasFocus(); });
    QSignalSpy changed(spin, &TRxSpinEdit::changed);

    QTest::mouseClick(button, Qt::LeftButton, {}, upPoint());
    EXPECT_TRUE(spin->hasFocus());
    EXPECT_TRUE(focusedAtChange);
    EXPECT_EQ(spin->text(), QStringLiteral("2"));
    EXPECT_EQ(changed.count(), 1);

    QTest::mouseClick(button, Qt::LeftButton, {}, downPoint());
    QTest::mouseClick(button, Qt::LeftButton, {}, downPoint());
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
    EXPECT_EQ(changed.count(), 3);

    // At the minimum a step clamps back to the same "0", so nothing changes. The hold still ends
    // on release, which leaves the timer stopped.
    QTest::mouseClick(button, Qt::LeftButton, {}, downPoint());
    EXPECT_EQ(spin->text(), QStringLiteral("0")) << "at the minimum";
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(repeatTimer->isActive());
}

// With the focus already in the field, a press steps from the text as it stands. "-5" down gives
// -6, clamped to 0; "0045" up gives 46.
TEST_F(TRxSpinEditTest, APressWhileFocusedUsesTheUnclampedTextAsItStands)
{
    enterText(QStringLiteral("-5"));
    QTest::mouseClick(button, Qt::LeftButton, {}, downPoint());
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
    enterText(QStringLiteral("0045"));
    QTest::mouseClick(button, Qt::LeftButton, {}, upPoint());
    EXPECT_EQ(spin->text(), QStringLiteral("46"));
}

TEST_F(TRxSpinEditTest, HoldingATriangleRepeatsAfterADelayThenFaster)
{
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    // The press steps once at once, from 1 to 2. It then arms the timer with the first, longer
    // delay.
    QTest::mousePress(button, Qt::LeftButton, {}, upPoint());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button->pressedPart(), TRxSpinButton::Part::Up);
    EXPECT_TRUE(repeatTimer->isActive());
    EXPECT_EQ(repeatTimer->interval(), TRxSpinButton::RepeatDelayMs);

    // After the first repeat the timer switches to the shorter interval. Three changes in all take
    // the text from 1 to 4. The waits depend on both delays being well under qWaitFor's default
    // timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(repeatTimer->interval(), TRxSpinButton::RepeatIntervalMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 3; }));
    EXPECT_EQ(spin->text(), QStringLiteral("4"));

    // Release stops the timer and clears the pressed triangle.
    QTest::mouseRelease(button, Qt::LeftButton, {}, upPoint());
    EXPECT_FALSE(repeatTimer->isActive());
    EXPECT_EQ(button->pressedPart(), TRxSpinButton::Part::None);
}

TEST_F(TRxSpinEditTest, RepeatingStopsWhenThePointerLeavesTheTriangle)
{
    struct Case
    {
        const char *name;
        QPoint pressAt;
        QPoint moveTo;
    };
    const Case cases[] = {
        {"up to down", upPoint(), downPoint()},
        {"down to up", downPoint(), upPoint()},
        {"out of the button", upPoint(), QPoint(-20, 5)},
    };
    // 50 keeps every step clear of the limits, so each case can expect exactly one change.
    spin->setValue(50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy per case, so each case counts only its own changes.
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        QTest::mousePress(button, Qt::LeftButton, {}, c.pressAt);
        // A one-pixel shift stays on the same triangle for both points: (3,2) for up, and two
        // pixels in from the right edge for down.
        QTest::mouseMove(button, c.pressAt + QPoint(1, 0));
        EXPECT_TRUE(repeatTimer->isActive()) << "still on the same triangle";
        QTest::mouseMove(button, c.moveTo);
        EXPECT_FALSE(repeatTimer->isActive());
        // The release after the pointer has left does not step again, so the single change is the
        // one from the press.
        QTest::mouseRelease(button, Qt::LeftButton, {}, c.moveTo);
        EXPECT_EQ(changed.count(), 1);
    }
}

// Showing an application-modal window ends the hold. The timer stops and no triangle stays
// pressed, with only the first step done.
TEST_F(TRxSpinEditTest, AModalWindowEndsTheHold)
{
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QTest::mousePress(button, Qt::LeftButton, {}, upPoint());
    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !repeatTimer->isActive(); }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button->pressedPart(), TRxSpinButton::Part::None);
    modal.close();
    // Releases after the modal has closed, so the button still gets the matching release for its
    // press.
    QTest::mouseRelease(button, Qt::LeftButton, {}, upPoint());
}

namespace {

void drop(QWidget *target, const QString &text, const QPoint &at)
{
    // The mime data is a stack object that outlives both synchronous sendEvent calls, so the
    // events never point at freed data.
    QMimeData data;
    data.setText(text);
    // The drop goes where the drag entered, as the application routes it.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The drop uses the same point as the enter. x = 2 puts the insertion before the first
    // character.
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// A drop needs no focus, so no leave of the field would ever put it into range: it goes into
// range at once, by the rule of typed text ("-5" dropped before "1" gives -51, then 0).
TEST_F(TRxSpinEditTest, TextDroppedWithoutTheFocusEndsInRange)
{
    // Moves the focus away so the drop lands in a field that does not hold the focus.
    other->setFocus();
    ASSERT_FALSE(spin->hasFocus());
    drop(spin, QStringLiteral("-5"), QPoint(2, spin->height() / 2));
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
    EXPECT_EQ(double(spin->Value()), 0.0);
}

// With the focus in the field the drop is like typing: range waits for the leave.
TEST_F(TRxSpinEditTest, TextDroppedIntoTheFocusedFieldGoesIntoRangeWhenItIsLeft)
{
    enterText(QStringLiteral("1"));
    // Dropping "-" before "1" gives "-1". That is out of range, but it is kept while the focus
    // stays in the field.
    drop(spin, QStringLiteral("-"), QPoint(2, spin->height() / 2));
    EXPECT_EQ(spin->text(), QStringLiteral("-1"));
    QTest::mouseClick(other, Qt::LeftButton);
    // Clicking the other button leaves the field, which clamps -1 to 0.
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
}
