// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkDecodeSize.h"

#include <QList>
#include <QSizeF>

// The frames, in points, that a tone's picture is shown in, each covered by
// the picture: the largest of each shape.  The pictures are decoded to suit
// these and no larger, so each of them must stay what the views draw.
namespace ToneArtworkFrames {

// The artwork area of the widest grid card (ToneCardContainer,
// ToneGridColumns::maximumItemWidth), hovered.
QSizeF card();
// The picture of both detail drawers (ToneDrawerShell's body width, 180
// high).
QSizeF drawer();
// The square thumbnails (now-playing bar; the floating panel's, the recent
// list's and the creators' pictures are smaller).
QSizeF square();

// All of them.
QList<QSizeF> all();

// The decode size of tone pictures on a screen of `devicePixelRatio`.
ArtworkDecodeSize decodeSize(qreal devicePixelRatio);

} // namespace ToneArtworkFrames
