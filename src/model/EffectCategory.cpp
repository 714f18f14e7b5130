#include "EffectCategory.h"

QString EffectCategory::rawValue() const
{
    switch (m_value) {
    case noisegate:
        return QStringLiteral("noisegate");
    case comp:
        return QStringLiteral("comp");
    case drive:
        return QStringLiteral("drive");
    case amp:
        return QStringLiteral("amp");
    case mod:
        return QStringLiteral("mod");
    case delay:
        return QStringLiteral("delay");
    case reverb:
        return QStringLiteral("reverb");
    }
    return {};
}

std::optional<EffectCategory> EffectCategory::fromRawValue(const QString &raw)
{
    for (const EffectCategory category : allCases()) {
        if (category.rawValue() == raw)
            return category;
    }
    return std::nullopt;
}

size_t qHash(EffectCategory category, size_t seed) noexcept
{
    return qHash(category.rawValue(), seed);
}
