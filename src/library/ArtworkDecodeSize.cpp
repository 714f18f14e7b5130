// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkDecodeSize.h"

#include <algorithm>
#include <cmath>

namespace {

int roundedUp(qreal value)
{
    // A hair of rounding error must not cost a whole row.
    return int(std::ceil(value - 1e-6));
}

} // namespace

ArtworkDecodeSize::ArtworkDecodeSize(const QList<QSizeF> &frames, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    for (const QSizeF &frame : frames) {
        if (!frame.isEmpty())
            m_frames.append(frame * ratio);
    }
}

ArtworkDecodeSize::Plan ArtworkDecodeSize::plan(const QSize &natural) const
{
    if (natural.isEmpty() || m_frames.isEmpty())
        return { natural, QRect(QPoint(0, 0), natural) };

    // Covering a frame takes the larger of the two ratios; the largest frame
    // sets the scale, up to the picture's own size.
    qreal scale = 0;
    for (const QSizeF &frame : m_frames)
        scale = std::max({ scale, frame.width() / natural.width(), frame.height() / natural.height() });
    scale = std::min<qreal>(scale, 1);
    const QSize scaled(std::clamp(roundedUp(natural.width() * scale), 1, natural.width()),
        std::clamp(roundedUp(natural.height() * scale), 1, natural.height()));

    // A frame shows the largest centred part of the picture that has its
    // proportions, whatever its size.
    QSize shown(0, 0);
    for (const QSizeF &frame : m_frames) {
        const qreal fit
            = std::min(qreal(scaled.width()) / frame.width(), qreal(scaled.height()) / frame.height());
        shown = shown.expandedTo(QSize(std::min(roundedUp(frame.width() * fit), scaled.width()),
            std::min(roundedUp(frame.height() * fit), scaled.height())));
    }
    const QPoint corner((scaled.width() - shown.width()) / 2, (scaled.height() - shown.height()) / 2);
    return { scaled, QRect(corner, shown) };
}
