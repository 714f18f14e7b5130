// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ToneSource.h"

#include <QHashFunctions>
#include <QString>

// One distinct page request: identical keys share one load.
struct TonePageRequestKey
{
    ToneSource source;
    QString keyword; // trimmed search text; empty when not searching
    qint64 page = 1; // 1-based
    qint64 pageSize = 20;

    friend bool operator==(const TonePageRequestKey &a, const TonePageRequestKey &b)
    {
        return a.source == b.source && a.keyword == b.keyword && a.page == b.page && a.pageSize == b.pageSize;
    }
};

// Feeds the source's raw value, the keyword, the page and the page size.
inline size_t qHash(const TonePageRequestKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.source.rawValue(), key.keyword, key.page, key.pageSize);
}
