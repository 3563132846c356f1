// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class TRxSpinButton;

// Stand-in for the RX spin edit: a whole-number field with a diagonal up/down button
// (object name "spinButton"). Takes at most 4 characters, centred; typed characters other
// than signs and digits are refused with a beep; Up and Down step; Enter is swallowed and Esc
// left to the window; leaving the field puts an out-of-range number into range, and so does a
// drop onto the field while it has no focus.
// Starts at MinValue 0, MaxValue 100, Increment 1, text "0".
class TRxSpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TRxSpinEdit(QWidget *parent = nullptr);

    // Reads the text; never fails, never clamps (text that is no number reads as MinValue).
    long double Value() const;
    // Clamps to MinValue..MaxValue, rounds, writes plain decimal text when it differs.
    void setValue(long double value);

    long double MinValue() const;
    void setMinValue(long double value);
    long double MaxValue() const;
    void setMaxValue(long double value);
    long double Increment() const;
    void setIncrement(long double value);

    // Steps by direction * Increment through setValue.
    void stepBy(int direction);

    // The number a text spells: leading blanks, then an optional sign and decimal digits, or
    // a hexadecimal number after "$", "x", "X", "0x" or "0X"; nothing may follow. Any other
    // text, and a number beyond 32 bits, reads as fallback.
    static long double parseValue(const QString &text, long double fallback);
    // Whether a typed text may go into the field: signs, decimal digits, control characters.
    static bool isAcceptedInput(const QString &text);

signals:
    // Once per change of the text, from the user or from code.
    void changed();
    // A typed character was refused (the beep sounded).
    void inputRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    long double clamped(long double value) const;
    // Puts an out-of-range number into range, as leaving the field does.
    void settle();
    void placeButton();

    long double m_minValue = 0;
    long double m_maxValue = 100;
    long double m_increment = 1;
    TRxSpinButton *m_button;
};
