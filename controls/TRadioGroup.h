// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

// A captioned frame with one column of radio items, one of which is chosen (ItemIndex).
// Only the chosen item is a tab stop; the arrow keys move between the items.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QRadioButton *item(int index) const;

    int ItemIndex() const;
    void setItemIndex(int index);

signals:
    // The chosen item changed, by the user or by code.
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeItems();
    void updateTabStops();

    QButtonGroup *m_buttons;
};
