// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TRxSpinEdit.h"

#include "controls/TRxSpinButton.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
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
    QList<int> passedKeys;

protected:
    void keyPressEvent(QKeyEvent *event) override { passedKeys.append(event->key()); }
};

class TRxSpinEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 80);
        spin = new TRxSpinEdit(&window);
        spin->setGeometry(10, 10, 56, 20);
        spin->setMinValue(0);
        spin->setMaxValue(9000);
        spin->setValue(1);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(100, 10, 60, 25);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button = spin->findChild<TRxSpinButton *>(QStringLiteral("spinButton"));
        ASSERT_NE(button, nullptr);
        repeatTimer = button->findChild<QTimer *>(QStringLiteral("repeatTimer"));
        ASSERT_NE(repeatTimer, nullptr);
    }

    void focusField()
    {
        spin->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spin->hasFocus());
    }

    // Puts text into the field as the user would have left it, focus still inside.
    void enterText(const QString &text)
    {
        focusField();
        spin->selectAll();
        spin->insert(text);
        ASSERT_EQ(spin->text(), text);
    }

    QPoint upPoint() const { return {2, 2}; }
    QPoint downPoint() const { return {button->width() - 3, button->height() - 3}; }

    KeyRecordingWindow window;
    TRxSpinEdit *spin = nullptr;
    QPushButton *other = nullptr;
    TRxSpinButton *button = nullptr;
    QTimer *repeatTimer = nullptr;
};

} // namespace

TEST(TRxSpinEditParseTest, ReadsDecimalAndHexadecimalTextElseTheFallback)
{
    struct Case
    {
        const char *name;
        const char *text;
        long double expected;
    };
    const long double fallback = -77;
    const Case cases[] = {
        {"plain", "12", 12},
        {"leading blanks", "  12", 12},
        {"plus sign", "+7", 7},
        {"minus sign", "-5", -5},
        {"leading zeros", "0045", 45},
        {"negative zero", "-0", 0},
        {"dollar hex", "$1F", 31},
        {"x hex", "x1f", 31},
        {"capital x hex", "X1F", 31},
        {"0x hex", "0x1F", 31},
        {"0X hex", "0X1f", 31},
        {"blanks before hex", " $A", 10},
        {"largest 32-bit", "2147483647", 2147483647},
        {"smallest 32-bit", "-2147483648", -2147483648.0L},
        {"empty", "", fallback},
        {"only blanks", "   ", fallback},
        {"lone minus", "-", fallback},
        {"lone plus", "+", fallback},
        {"sign after digits", "12-", fallback},
        {"blank inside", "1 2", fallback},
        {"trailing blank", "12 ", fallback},
        {"two signs", "--1", fallback},
        {"dollar alone", "$", fallback},
        {"0x alone", "0x", fallback},
        {"x alone", "x", fallback},
        {"signed hex", "-$1F", fallback},
        {"plus hex", "+x1", fallback},
        {"bad hex digit", "$1G", fallback},
        {"decimal with hex digit", "1F", fallback},
        {"fraction", "1.5", fallback},
        {"blank after sign", "- 5", fallback},
        {"beyond 32 bits", "2147483648", fallback},
        {"below 32 bits", "-2147483649", fallback},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TRxSpinEdit::parseValue(QString::fromUtf8(c.text), fallback), c.expected);
    }
    EXPECT_EQ(TRxSpinEdit::parseValue(QStringLiteral("١٢"), fallback), fallback)
        << "only ASCII digits count";
}

TEST(TRxSpinButtonTest, UpperLeftTriangleStepsUpLowerRightDown)
{
    using Part = TRxSpinButton::Part;
    struct Case
    {
        const char *name;
        QPointF pos;
        Part expected;
    };
    const QSizeF size(16, 16);
    const Case cases[] = {
        {"top-left corner", {0, 0}, Part::Up},
        {"near bottom-left corner", {0, 15}, Part::Up},
        {"near top-right corner", {15, 0}, Part::Up},
        {"just above the diagonal", {7, 8}, Part::Up},
        {"on the diagonal", {8, 8}, Part::Down},
        {"bottom-right corner", {15, 15}, Part::Down},
        {"right edge middle", {15, 8}, Part::Down},
        {"left of the button", {-1, 5}, Part::None},
        {"below the button", {5, 16}, Part::None},
        {"right of the button", {16, 15}, Part::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TRxSpinButton::partAt(size, c.pos), c.expected);
    }
    EXPECT_EQ(TRxSpinButton::partAt(QSizeF(30, 10), {20, 2}), Part::Up) << "wide button";
    EXPECT_EQ(TRxSpinButton::partAt(QSizeF(30, 10), {20, 5}), Part::Down) << "wide button";
}

struct SettingValueClampsRoundsAndWritesOnlyAChangedTextCase
{
    const char *name;
    const char *startText;
    long double value;
    const char *expectedText;
    int expectedChanges;
};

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

class SettingValueClampsRoundsAndWritesOnlyAChangedText
    : public TRxSpinEditTest,
      public ::testing::WithParamInterface<SettingValueClampsRoundsAndWritesOnlyAChangedTextCase>
{
};

TEST_P(SettingValueClampsRoundsAndWritesOnlyAChangedText, Case)
{
    const SettingValueClampsRoundsAndWritesOnlyAChangedTextCase &c = GetParam();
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

TEST_F(TRxSpinEditTest, ChangedFiresOncePerTextChangeFromCode)
{
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    spin->setText(QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 0) << "equal text";
    spin->setText(QStringLiteral("17"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(spin->Value(), 17);
}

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
    QTest::keyClick(spin, Qt::Key_Home);
    QTest::keyClick(spin, Qt::Key_Delete);
    EXPECT_EQ(spin->text(), QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(refused.count(), 0);
    EXPECT_TRUE(window.passedKeys.isEmpty());
}

TEST_F(TRxSpinEditTest, OtherCharactersAreRefusedWithABeepAndNoChange)
{
    struct Case
    {
        const char *name;
        QString text;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"letter", QStringLiteral("a"), Qt::NoModifier},
        {"blank", QStringLiteral(" "), Qt::NoModifier},
        {"full stop", QStringLiteral("."), Qt::NoModifier},
        {"dollar", QStringLiteral("$"), Qt::ShiftModifier},
        {"Cyrillic letter", QStringLiteral("ж"), Qt::NoModifier},
        {"non-ASCII digit", QStringLiteral("٣"), Qt::NoModifier},
        {"zero-width joiner", QStringLiteral("\u200D"), Qt::NoModifier},
        {"letter with Alt", QStringLiteral("a"), Qt::AltModifier},
        {"letter with Meta", QStringLiteral("a"), Qt::MetaModifier},
        {"keypad full stop", QStringLiteral("."), Qt::KeypadModifier},
    };
    enterText(QStringLiteral("12"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        QSignalSpy refused(spin, &TRxSpinEdit::inputRefused);
        QTest::sendKeyEvent(QTest::Click, spin, Qt::Key_unknown, c.text, c.modifiers);
        EXPECT_EQ(spin->text(), QStringLiteral("12"));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(refused.count(), 1);
    }
    EXPECT_FALSE(window.passedKeys.contains(Qt::Key_unknown));
}

TEST_F(TRxSpinEditTest, CutAndPasteWorkWithinFourCharacters)
{
    enterText(QString());
    QSignalSpy changed(spin, &TRxSpinEdit::changed);
    QTest::keyClicks(spin, QStringLiteral("12345"));
    EXPECT_EQ(spin->text(), QStringLiteral("1234"));
    EXPECT_EQ(changed.count(), 4);

    QApplication::clipboard()->setText(QStringLiteral("567890"));
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("5678"));
    EXPECT_EQ(changed.count(), 5);

    spin->setSelection(0, 2);
    QTest::keyClick(spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("78"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("56"));
    EXPECT_EQ(changed.count(), 6);
}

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

TEST_F(TRxSpinEditTest, ArrowKeysStepWithinTheLimits)
{
    struct Case
    {
        const char *name;
        QString startText;
        Qt::Key key;
        QString expectedText;
        int expectedChanges;
    };
    const Case cases[] = {
        {"up", QStringLiteral("1"), Qt::Key_Up, QStringLiteral("2"), 1},
        {"down", QStringLiteral("5"), Qt::Key_Down, QStringLiteral("4"), 1},
        {"up at the maximum", QStringLiteral("9000"), Qt::Key_Up, QStringLiteral("9000"), 0},
        {"down at the minimum", QStringLiteral("0"), Qt::Key_Down, QStringLiteral("0"), 0},
        {"leading zeros", QStringLiteral("0045"), Qt::Key_Up, QStringLiteral("46"), 1},
        {"hexadecimal", QStringLiteral("$1F"), Qt::Key_Up, QStringLiteral("32"), 1},
        {"below the range", QStringLiteral("-5"), Qt::Key_Up, QStringLiteral("0"), 1},
        {"above the range", QStringLiteral("9999"), Qt::Key_Down, QStringLiteral("9000"), 1},
        {"empty", QString(), Qt::Key_Down, QStringLiteral("0"), 1},
        {"not a number", QStringLiteral("-"), Qt::Key_Up, QStringLiteral("1"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enterText(c.startText);
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        QTest::keyClick(spin, c.key);
        EXPECT_EQ(spin->text(), c.expectedText);
        EXPECT_EQ(changed.count(), c.expectedChanges);
    }
    EXPECT_TRUE(window.passedKeys.isEmpty()) << "the arrow keys are used up";
}

TEST_F(TRxSpinEditTest, LeavingTheFieldPutsItsNumberIntoRangeBeforeTheNextControlActs)
{
    struct Case
    {
        const char *name;
        QString typed;
        QString expectedText;
        int expectedChanges;
    };
    const Case cases[] = {
        {"above the range", QStringLiteral("9999"), QStringLiteral("9000"), 1},
        {"below the range", QStringLiteral("-5"), QStringLiteral("0"), 1},
        {"empty", QString(), QString(), 0},
        {"lone minus", QStringLiteral("-"), QStringLiteral("-"), 0},
        {"lone plus", QStringLiteral("+"), QStringLiteral("+"), 0},
        {"leading zeros in range", QStringLiteral("0045"), QStringLiteral("0045"), 0},
        {"minus zero", QStringLiteral("-0"), QStringLiteral("-0"), 0},
    };
    QString textWhenPressed;
    QObject::connect(other, &QPushButton::pressed, [&] { textWhenPressed = spin->text(); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        enterText(c.typed);
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(spin->text(), c.expectedText);
        EXPECT_EQ(textWhenPressed, c.expectedText);
        EXPECT_EQ(changed.count(), c.expectedChanges);
    }
}

TEST_F(TRxSpinEditTest, TabOutOfTheFieldAlsoPutsItIntoRange)
{
    enterText(QStringLiteral("9999"));
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_FALSE(spin->hasFocus());
    EXPECT_EQ(spin->text(), QStringLiteral("9000"));
}

TEST_F(TRxSpinEditTest, SwitchingToAnotherWindowOrAMenuDoesNotLeaveTheField)
{
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        SCOPED_TRACE(int(reason));
        enterText(QStringLiteral("9999"));
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(spin, &focusOut);
        EXPECT_EQ(spin->text(), QStringLiteral("9999"));
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(TRxSpinEditTest, APressOnATriangleFocusesTheFieldThenStepsOnce)
{
    other->setFocus();
    bool focusedAtChange = false;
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

    QTest::mouseClick(button, Qt::LeftButton, {}, downPoint());
    EXPECT_EQ(spin->text(), QStringLiteral("0")) << "at the minimum";
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(repeatTimer->isActive());
}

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
    QTest::mousePress(button, Qt::LeftButton, {}, upPoint());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button->pressedPart(), TRxSpinButton::Part::Up);
    EXPECT_TRUE(repeatTimer->isActive());
    EXPECT_EQ(repeatTimer->interval(), TRxSpinButton::RepeatDelayMs);

    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(repeatTimer->interval(), TRxSpinButton::RepeatIntervalMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 3; }));
    EXPECT_EQ(spin->text(), QStringLiteral("4"));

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
    spin->setValue(50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(spin, &TRxSpinEdit::changed);
        QTest::mousePress(button, Qt::LeftButton, {}, c.pressAt);
        QTest::mouseMove(button, c.pressAt + QPoint(1, 0));
        EXPECT_TRUE(repeatTimer->isActive()) << "still on the same triangle";
        QTest::mouseMove(button, c.moveTo);
        EXPECT_FALSE(repeatTimer->isActive());
        QTest::mouseRelease(button, Qt::LeftButton, {}, c.moveTo);
        EXPECT_EQ(changed.count(), 1);
    }
}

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
    QTest::mouseRelease(button, Qt::LeftButton, {}, upPoint());
}
