// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TRadioGroup.h"

#include "controls/HandlerGuard.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent), m_buttons(new QButtonGroup(this))
{
    // QButtonGroup is exclusive by default, so one change of choice toggles two buttons: the old
    // one off and the new one on. Tab stops follow each toggle, and clicked fires only for the
    // button turned on, so it fires once per change, including changes made through setItemIndex.
    connect(m_buttons, &QButtonGroup::idToggled, this, guardedSlot([this](int, bool checked) {
                updateTabStops();
                if (checked)
                    emit clicked();
            }));
}

void TRadioGroup::setItems(const QStringList &items)
{
    // Each deleted button leaves the group as it is destroyed, so afterwards nothing is chosen and
    // ItemIndex reads -1.
    for (QAbstractButton *button : m_buttons->buttons())
        delete button;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setObjectName(objectName() + QStringLiteral("_Item%1").arg(i));
        // The id is the item's position, which item(), setItemIndex() and arrangeItems() all rely
        // on.
        m_buttons->addButton(button, i);
        // A child added after its parent is already visible stays hidden unless it is shown.
        button->show();
    }
    arrangeItems();
    updateTabStops();
}

QRadioButton *TRadioGroup::item(int index) const
{
    // This is null for an index with no button; the cast holds because setItems creates only
    // QRadioButtons.
    return static_cast<QRadioButton *>(m_buttons->button(index));
}

int TRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // An index with no button is ignored, and re-checking the chosen item toggles nothing.
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeItems();
}

// The items share the height below the caption line equally, 8 pixels in from the left.
void TRadioGroup::arrangeItems()
{
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    if (buttons.isEmpty())
        return;
    const int lineHeight = 13;
    const int available = height() - lineHeight - 5;
    // With height 100 and 3 items, available is 82, each item gets 27 pixels, and the spare 1
    // pixel halves to 0, so the rows start at 14, 41 and 68.
    const int itemHeight = available / buttons.size();
    const int top = lineHeight + 1 + (available % buttons.size()) / 2;
    for (QAbstractButton *button : buttons) {
        const int index = m_buttons->id(button);
        button->setGeometry(8, top + index * itemHeight, width() - 10, itemHeight);
    }
}

void TRadioGroup::updateTabStops()
{
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    const bool anyChecked = m_buttons->checkedButton() != nullptr;
    for (QAbstractButton *button : buttons) {
        // When nothing is chosen, the first item is the only tab stop.
        const bool tabStop = anyChecked ? button->isChecked() : button == buttons.first();
        button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}
