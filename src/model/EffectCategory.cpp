// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectCategory.h"

// Each of the seven values maps to its lowercase text. The empty string after the switch is
// reached only for a value outside the enum.
QString EffectCategory::rawValue() const
{
    switch (m_value) {
    case NoiseGate:
        return QStringLiteral("noisegate");
    case Comp:
        return QStringLiteral("comp");
    case Drive:
        return QStringLiteral("drive");
    case Amp:
        return QStringLiteral("amp");
    case Mod:
        return QStringLiteral("mod");
    case Delay:
        return QStringLiteral("delay");
    case Reverb:
        return QStringLiteral("reverb");
    }
    return {};
}

// A linear search of the seven cases by rawValue. For example, "amp" gives Amp, while "Amp" gives
// nullopt.
std::optional<EffectCategory> EffectCategory::fromRawValue(const QString &raw)
{
    for (const EffectCategory category : allCases()) {
        if (category.rawValue() == raw)
            return category;
    }
    return std::nullopt;
}

// Hashing the text keeps the hash consistent with rawValue and fromRawValue.
size_t qHash(EffectCategory category, size_t seed) noexcept
{
    return qHash(category.rawValue(), seed);
}
