// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkDecodeSize.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

// What decoding one picture takes in memory at its peak, counted from its
// header before a pixel is decoded, the way Qt's PNG and JPEG readers go
// about it (bench/measure_hostile_replies "decode-costs" sets each count
// beside what a decode really took):
// - a PNG of 8-bit colour (the reader reports RGB32 or ARGB32), scaled and
//   not interlaced, is decoded a row at a time straight to the scaled size;
// - every other PNG is decoded whole, in the format the reader reports, at
//   up to 8 bytes a pixel (16-bit colour), and scaling it copies it and
//   converts the copy to a format the smooth scaler takes: 16-bit colour to
//   premultiplied 16-bit, 16-bit grey to that too, other grey, palette and
//   1-bit pictures to 32-bit;
// - a JPEG is decoded at the nearest eighth of its size above the scaled
//   size, then scaled as above; a progressive one also holds the
//   coefficients of the whole picture, two bytes a sample.
// The reader's own working memory comes on top (a few rows, zlib's window,
// libjpeg's buffers): well under a mebibyte.
namespace ArtworkDecodeCost {

// What a picture's header tells beyond its size and pixel format.
struct Layout
{
    bool interlaced = false; // a PNG, Adam7
    qint64 coefficientBytes = 0; // a progressive JPEG: its coefficients, held whole

    bool operator==(const Layout &) const = default;
};

// The layout of a PNG or JPEG picture from its first bytes; the plain
// layout of anything else.
Layout layout(QByteArrayView encoded);

// The most that decoding a picture of `natural` size takes at once along
// `plan`.  `format` is the reader's format ("png" or "jpeg"), `pixels` the
// pixel format it reports before reading; a pixel format it does not report
// counts as the costliest.
qint64 peakBytes(QByteArrayView format, QImage::Format pixels, const QSize &natural,
    const ArtworkDecodeSize::Plan &plan, const Layout &layout);

// The bytes of a QImage of that size and format (rows padded to 4 bytes).
qint64 imageBytes(const QSize &size, QImage::Format format);

} // namespace ArtworkDecodeCost
