// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneSource.h"

// Each of the four cases returns its own label, and these labels double as the picker's text and
// as the hash input.
QString ToneSource::rawValue() const
{
    switch (m_value) {
    case Browse:
        return QStringLiteral("Browse");
    case Favorites:
        return QStringLiteral("Favorites");
    case MyTones:
        return QStringLiteral("My Tones");
    case Recent:
        return QStringLiteral("Recent");
    }
    return {};
}

std::optional<ToneSource> ToneSource::fromRawValue(const QString &raw)
{
    // Matches exactly against each case's label in picker order, so "my tones" or "MyTones" gives
    // nullopt.
    for (const ToneSource source : allCases()) {
        if (source.rawValue() == raw)
            return source;
    }
    return std::nullopt;
}

size_t qHash(ToneSource source, size_t seed) noexcept
{
    // Hashing the label keeps equal sources on equal hashes.
    return qHash(source.rawValue(), seed);
}
