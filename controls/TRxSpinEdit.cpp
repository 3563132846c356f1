// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TRxSpinEdit.h"

#include "controls/HandlerGuard.h"
#include "controls/TRxSpinButton.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int FieldMaxLength = 4;

bool isDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<int> hexDigit(QChar c)
{
    if (isDecimalDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return std::nullopt;
}

std::optional<int> digitValue(QChar c, int base)
{
    const std::optional<int> value = hexDigit(c);
    return value && *value < base ? value : std::nullopt;
}

// A run of digits in base; an empty run, a stray character or a number beyond 32 bits gives
// nothing.
std::optional<long long> parseDigits(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    const long long limit =
        base == 16 ? std::numeric_limits<quint32>::max() : std::numeric_limits<qint32>::max() + 1LL;
    long long number = 0;
    for (QChar c : digits) {
        const std::optional<int> digit = digitValue(c, base);
        if (!digit)
            return std::nullopt;
        number = number * base + *digit;
        if (number > limit)
            return std::nullopt;
    }
    return number;
}

std::optional<long long> parseNumber(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.mid(1);
    for (QStringView prefix : {u"$", u"0x", u"0X", u"x", u"X"}) {
        if (text.startsWith(prefix))
            return parseDigits(text.mid(prefix.size()), 16);
    }
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    const std::optional<long long> number = parseDigits(text, 10);
    if (!number)
        return std::nullopt;
    if (!negative && *number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return negative ? -*number : *number;
}

} // namespace

TRxSpinEdit::TRxSpinEdit(QWidget *parent) : QLineEdit(parent), m_button(new TRxSpinButton(this))
{
    m_button->setObjectName(QStringLiteral("spinButton"));
    setMaxLength(FieldMaxLength);
    setAlignment(Qt::AlignCenter);
    // Every character has to pass keyPressEvent; an input method would bypass it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TRxSpinEdit::changed);
    connect(this, &QLineEdit::textChanged, this, guardedSlot([this] {
                if (!QAccessible::isActive())
                    return;
                QAccessibleValueChangeEvent event(this, double(Value()));
                QAccessible::updateAccessibility(&event);
            }));
    connect(m_button, &TRxSpinButton::stepRequested, this, guardedSlot([this](int direction) {
                if (!hasFocus())
                    setFocus(Qt::MouseFocusReason);
                stepBy(direction);
            }));
    placeButton();
}

long double TRxSpinEdit::Value() const
{
    return parseValue(text(), m_minValue);
}

void TRxSpinEdit::setValue(long double value)
{
    // Halves go to the even neighbour, as the floating-point unit rounds by default.
    const long double number = std::isnan(value) ? m_minValue : std::nearbyint(clamped(value));
    const QString newText = QString::number(static_cast<long long>(number));
    if (newText != text())
        setText(newText);
}

long double TRxSpinEdit::MinValue() const
{
    return m_minValue;
}

void TRxSpinEdit::setMinValue(long double value)
{
    m_minValue = value;
}

long double TRxSpinEdit::MaxValue() const
{
    return m_maxValue;
}

void TRxSpinEdit::setMaxValue(long double value)
{
    m_maxValue = value;
}

long double TRxSpinEdit::Increment() const
{
    return m_increment;
}

void TRxSpinEdit::setIncrement(long double value)
{
    m_increment = value;
}

void TRxSpinEdit::stepBy(int direction)
{
    setValue(Value() + direction * m_increment);
}

long double TRxSpinEdit::parseValue(const QString &text, long double fallback)
{
    const std::optional<long long> number = parseNumber(text);
    return number ? static_cast<long double>(*number) : fallback;
}

bool TRxSpinEdit::isAcceptedInput(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return isDecimalDigit(c) || c == u'+' || c == u'-' || c.category() == QChar::Other_Control;
    });
}

void TRxSpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The window has no default button: Enter does nothing, silently.
        event->accept();
        return;
    case Qt::Key_Escape:
        // Left to the window, which closes on Esc.
        event->ignore();
        return;
    default:
        break;
    }
    // The line edit inserts no text for Ctrl and Ctrl+Shift (its shortcuts), but does for
    // every other combination, Alt and Meta included.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shortcut =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!shortcut && !isAcceptedInput(event->text())) {
        QApplication::beep();
        event->accept();
        emit inputRefused();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TRxSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // Switching to another application or opening a menu does not leave the field.
    const bool leavesField =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (leavesField)
        settle();
    QLineEdit::focusOutEvent(event);
}

// Text dropped onto the field without its focus would never see the focus leave, so it is
// settled at once; a drop while the field has the focus waits for the leave like typed text.
void TRxSpinEdit::dropEvent(QDropEvent *event)
{
    const bool focused = hasFocus();
    QLineEdit::dropEvent(event);
    if (!focused)
        settle();
}

void TRxSpinEdit::settle()
{
    const long double value = Value();
    if (clamped(value) != value)
        setValue(value);
}

void TRxSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

long double TRxSpinEdit::clamped(long double value) const
{
    return std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
}

void TRxSpinEdit::placeButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int side = qMax(1, height() - 2 * frame);
    m_button->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}
