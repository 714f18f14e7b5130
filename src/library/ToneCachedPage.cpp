// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneCachedPage.h"

ToneCachedPage ToneCachedPage::removingTone(const QString &id) const
{
    ToneCachedPage page = *this;
    // Only the tones change: images and imageLoadSummary are copied as they were, so the summary
    // still counts the removed tones.
    page.tones.removeIf([&id](const CloudTone &tone) { return tone.id == id; });
    return page;
}

TonePageImages pageImagesOf(const QHash<QString, QImage> &pictures)
{
    TonePageImages images;
    images.reserve(pictures.size());
    // Each picture gives only its cache key, so the returned hash holds no pixels.
    for (auto picture = pictures.cbegin(); picture != pictures.cend(); ++picture)
        images.insert(picture.key(), picture->cacheKey());
    return images;
}
