// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

// The size a picture is decoded at: no larger than the largest frame it is
// shown in needs, and no more of it than any of those frames shows.  Every
// frame shows the picture scaled to cover it, centred, the overflow cut off;
// so the picture is scaled (never enlarged) just enough to cover the largest
// frame, and of the scaled picture only the centred part that some frame's
// proportions can show is kept.  That bounds what one picture costs whatever
// its size and proportions: a 4096 x 4096 or 65536 x 256 picture costs what
// the frames show.  Without frames, pictures are decoded whole.
class ArtworkDecodeSize
{
public:
    // What to decode of one picture: the whole picture scaled to
    // `scaledSize`, then the part `clip` of that (in its own pixels).
    struct Plan
    {
        QSize scaledSize;
        QRect clip;

        bool operator==(const Plan &) const = default;
    };

    // Whole pictures.
    ArtworkDecodeSize() = default;
    // The frames a picture is shown in, in points, on a screen of
    // `devicePixelRatio` pixels per point.
    ArtworkDecodeSize(const QList<QSizeF> &frames, qreal devicePixelRatio);

    // The frames in pixels; none for whole pictures.
    const QList<QSizeF> &frames() const { return m_frames; }
    bool isWholePicture() const { return m_frames.isEmpty(); }

    // How to decode a picture of `natural` size.  An empty size is left as
    // it is.
    Plan plan(const QSize &natural) const;

    bool operator==(const ArtworkDecodeSize &) const = default;

private:
    QList<QSizeF> m_frames; // in pixels, none empty
};
