// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkDecodeCost.h"

#include <algorithm>
#include <cmath>

namespace ArtworkDecodeCost {

namespace {

constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

int bigEndian16(QByteArrayView bytes, qsizetype at)
{
    return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1));
}

qint64 roundedUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

// The coefficients a progressive JPEG holds while it is decoded, from its
// frame header (after the marker's length): every component in 8 x 8
// blocks of 64 two-byte coefficients, at its own sampling, rounded up to
// whole units.
qint64 coefficientBytes(QByteArrayView frame)
{
    if (frame.size() < 6)
        return 0;
    const qint64 height = bigEndian16(frame, 1);
    const qint64 width = bigEndian16(frame, 3);
    const int components = quint8(frame.at(5));
    if (frame.size() < 6 + 3 * components)
        return 0;
    int widest = 1;
    int tallest = 1;
    for (int i = 0; i < components; ++i) {
        const int sampling = quint8(frame.at(6 + 3 * i + 1));
        widest = std::max(widest, sampling >> 4);
        tallest = std::max(tallest, sampling & 0x0f);
    }
    qint64 bytes = 0;
    for (int i = 0; i < components; ++i) {
        const int sampling = quint8(frame.at(6 + 3 * i + 1));
        const int across = std::max(sampling >> 4, 1);
        const int down = std::max(sampling & 0x0f, 1);
        const qint64 blocksAcross = roundedUp((width * across + 8 * widest - 1) / (8 * widest), across);
        const qint64 blocksDown = roundedUp((height * down + 8 * tallest - 1) / (8 * tallest), down);
        bytes += blocksAcross * blocksDown * 64 * 2;
    }
    return bytes;
}

Layout jpegLayout(QByteArrayView bytes)
{
    // Segments up to the frame header, which comes before the first scan.
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (quint8(bytes.at(at)) != 0xff)
            return {};
        const quint8 marker = quint8(bytes.at(at + 1));
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) // the end, or a scan
            return {};
        const int length = bigEndian16(bytes, at + 2);
        if (length < 2 || at + 2 + length > bytes.size())
            return {};
        const bool frame
            = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            const bool progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            Layout layout;
            if (progressive)
                layout.coefficientBytes = coefficientBytes(bytes.sliced(at + 4, length - 2));
            return layout;
        }
        at += 2 + length;
    }
    return {};
}

// The format QImage's smooth scaling works in, for a picture in `pixels`.
QImage::Format smoothScaledFormat(QImage::Format pixels)
{
    switch (pixels) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return pixels;
    case QImage::Format_RGBA64:
    case QImage::Format_Grayscale16:
        return QImage::Format_RGBA64_Premultiplied;
    default:
        return QImage::Format_ARGB32_Premultiplied;
    }
}

// What the PNG and JPEG readers decode to; anything else counts as the
// costliest of them.
QImage::Format reported(QImage::Format pixels)
{
    switch (pixels) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        return pixels;
    default:
        return QImage::Format_RGBA64;
    }
}

int depth(QImage::Format format)
{
    return QImage::toPixelFormat(format).bitsPerPixel();
}

// What smooth scaling a picture in `pixels` from `from` to `to` takes on top
// of the picture: the result, and where the scaler does not take the
// format, a copy of the picture converted (in place when the depth stays)
// and the result converted back.
qint64 scaling(QImage::Format pixels, const QSize &from, const QSize &to)
{
    const QImage::Format taken = smoothScaledFormat(pixels);
    qint64 bytes = imageBytes(to, taken);
    if (taken != pixels) {
        bytes += imageBytes(from, pixels) + imageBytes(to, pixels);
        if (depth(taken) != depth(pixels))
            bytes += imageBytes(from, taken);
    }
    return bytes;
}

} // namespace

qint64 imageBytes(const QSize &size, QImage::Format format)
{
    if (size.isEmpty())
        return 0;
    const qint64 bytesPerLine = ((qint64(size.width()) * depth(format) + 31) >> 5) << 2;
    return bytesPerLine * size.height();
}

Layout layout(QByteArrayView encoded)
{
    if (encoded.size() >= 29 && encoded.first(8) == pngSignature && encoded.sliced(12, 4) == "IHDR")
        return Layout { encoded.at(28) != 0, 0 };
    if (encoded.size() >= 4 && quint8(encoded.at(0)) == 0xff && quint8(encoded.at(1)) == 0xd8)
        return jpegLayout(encoded);
    return {};
}

qint64 peakBytes(QByteArrayView format, QImage::Format pixels, const QSize &natural,
    const ArtworkDecodeSize::Plan &plan, const Layout &layout)
{
    pixels = reported(pixels);
    const bool scaled = plan.scaledSize != natural;
    const qint64 clipped = plan.clip.size() != plan.scaledSize ? imageBytes(plan.clip.size(), pixels) : 0;

    if (format == "jpeg") {
        // Decoded at eighths: the fewest that still cover the scaled size.
        QSize decoded = natural;
        if (scaled && !plan.scaledSize.isEmpty()) {
            const qreal factor = std::min(qreal(natural.width()) / plan.scaledSize.width(),
                qreal(natural.height()) / plan.scaledSize.height());
            const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
            decoded = QSize(int((qint64(natural.width()) * eighths + 7) / 8),
                int((qint64(natural.height()) * eighths + 7) / 8));
        }
        qint64 bytes = layout.coefficientBytes + imageBytes(decoded, pixels) + clipped;
        if (decoded != plan.scaledSize)
            bytes += scaling(pixels, decoded, plan.scaledSize);
        return bytes;
    }

    const bool byRows = pixels == QImage::Format_RGB32 || pixels == QImage::Format_ARGB32;
    if (scaled && byRows && !layout.interlaced) {
        // The scaled picture, and a few rows of the picture's own width on
        // the way.
        return imageBytes(plan.scaledSize, pixels) + imageBytes(QSize(natural.width(), 16), pixels) + clipped;
    }
    qint64 bytes = imageBytes(natural, pixels) + clipped;
    if (scaled)
        bytes += scaling(pixels, natural, plan.scaledSize);
    return bytes;
}

} // namespace ArtworkDecodeCost
