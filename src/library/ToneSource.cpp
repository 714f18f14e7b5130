#include "ToneSource.h"

QString ToneSource::rawValue() const
{
    switch (m_value) {
    case browse:
        return QStringLiteral("Browse");
    case favorites:
        return QStringLiteral("Favorites");
    case myTones:
        return QStringLiteral("My Tones");
    case recent:
        return QStringLiteral("Recent");
    }
    return {};
}

std::optional<ToneSource> ToneSource::fromRawValue(const QString &raw)
{
    for (const ToneSource source : allCases()) {
        if (source.rawValue() == raw)
            return source;
    }
    return std::nullopt;
}

size_t qHash(ToneSource source, size_t seed) noexcept
{
    return qHash(source.rawValue(), seed);
}
