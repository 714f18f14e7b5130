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

// One loaded page as the page loader hands it to the store.
struct ToneCachedPage
{
    QList<CloudTone> tones; // in the service's order
    QHash<QString, QImage> images; // artwork by ToneImageAddress::key
    bool hasMore = false; // a further page is worth asking for
    ToneImageLoadSummary imageLoadSummary;

    // The page without the tones of that id (the like flow's removal).
    ToneCachedPage removingTone(const QString &id) const;
};
