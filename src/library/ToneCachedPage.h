// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// Where a page's artwork came from, counted per tone: each tone of the page
// adds one to exactly one count, so the three add up to the page's size.
// All zero: no artwork was looked at.
struct ToneImageLoadSummary
{
    qint64 memoryCount = 0;
    qint64 diskCount = 0;
    qint64 missCount = 0;

    qint64 total() const { return memoryCount + diskCount + missCount; }
    bool operator==(const ToneImageLoadSummary &) const = default;
};

// A page's artwork as pages keep it: the QImage::cacheKey() of each picture
// the warm-up found, by ToneImageAddress::key.  The pixels stay with the
// artwork cache (ImageMemoryDiskCache), their one owner, which may let them
// go; a view asks the cache for them by key and, when they are gone, reads
// them again from their file.  So the pages a store keeps cost no pixels.
using TonePageImages = QHash<QString, qint64>;

// The keys of warmed pictures.
TonePageImages pageImagesOf(const QHash<QString, QImage> &pictures);

// One loaded page as the page loader hands it to the store.
struct ToneCachedPage
{
    QList<CloudTone> tones; // in the service's order
    TonePageImages images; // artwork by ToneImageAddress::key
    bool hasMore = false; // a further page is worth asking for
    ToneImageLoadSummary imageLoadSummary;

    // The page without the tones of that id (the like flow's removal).
    ToneCachedPage removingTone(const QString &id) const;
};
