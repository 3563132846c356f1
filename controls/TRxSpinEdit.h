#pragma once

#include <QLineEdit>

// Stand-in for the RX spin edit: a whole-number field with a diagonal up/down button.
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

signals:
    // Once per change of the text, from the user or from code.
    void changed();
};
