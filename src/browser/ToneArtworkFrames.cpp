// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneArtworkFrames.h"

#include "ToneCardContainer.h"
#include "ToneGridColumns.h"

namespace ToneArtworkFrames {

namespace {

// ToneDrawerShell: 340 wide, the body 16 in from either side.
constexpr qreal drawerBodyWidth = 340 - 2 * 16;
constexpr qreal drawerArtworkHeight = 180;
constexpr qreal nowPlayingThumbnail = 48;

} // namespace

QSizeF card()
{
    // Grown a little while the pointer is over it.
    const qreal width = ToneGridColumns::maximumItemWidth;
    return QSizeF(width, ToneCardContainer::artworkHeight(width)) * ToneCardContainer::hoverScale;
}

QSizeF drawer()
{
    return { drawerBodyWidth, drawerArtworkHeight };
}

QSizeF square()
{
    return { nowPlayingThumbnail, nowPlayingThumbnail };
}

QList<QSizeF> all()
{
    return { card(), drawer(), square() };
}

ArtworkDecodeSize decodeSize(qreal devicePixelRatio)
{
    return ArtworkDecodeSize(all(), devicePixelRatio);
}

} // namespace ToneArtworkFrames
