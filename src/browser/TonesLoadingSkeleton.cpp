// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesLoadingSkeleton.h"

#include "TonesGridContent.h"

TonesLoadingSkeleton::TonesLoadingSkeleton(QObject *parent)
    : QObject(parent)
{
}

void TonesLoadingSkeleton::setAvailableWidth(qreal width)
{
    // Adding 1 to both sides keeps qFuzzyCompare usable when a width is 0, where comparing against
    // zero directly would not work.
    if (qFuzzyCompare(width + 1, m_availableWidth + 1))
        return;
    m_availableWidth = width;
    emit layoutChanged();
}

int TonesLoadingSkeleton::columnCount() const
{
    // Uses the same column count and card width the tone grid computes for that width, so the
    // placeholders line up with the real cards.
    return TonesGridContent::columnCountFor(m_availableWidth);
}

qreal TonesLoadingSkeleton::cardWidth() const
{
    return TonesGridContent::cardWidthFor(m_availableWidth);
}
