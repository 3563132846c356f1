// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <cmath>

// Like the platform's list boxes: one selected row, no editing, and long names cut at the
// edge (no ellipsis, no horizontal scroll bar), so rows keep their height.
inline void applyListBoxLook(QAbstractItemView *view)
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTextElideMode(Qt::ElideNone);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// What a list would show of a row below its whole rows. The platform's lists show whole rows
// only (IntegralHeight), so this much of the list is left blank below the last one.
inline int partRowHeight(const QAbstractItemView *view, int rowHeight)
{
    return (view->height() - 2 * view->frameWidth()) % rowHeight;
}

// At a fractional scale factor the contents, whose edge falls inside a device pixel, would cover
// the inner half of the frame's right line: they end a pixel short of it there.
inline int frameGuard(const QAbstractItemView *view)
{
    const qreal ratio = view->devicePixelRatioF();
    return ratio == std::floor(ratio) ? 0 : 1;
}
