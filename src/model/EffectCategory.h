// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHashFunctions>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The seven positions of the amp's signal chain.  The order of the values is
// the slot index (0-6); every listing by category follows it.
class EffectCategory
{
    Q_GADGET

public:
    enum Value { NoiseGate, Comp, Drive, Amp, Mod, Delay, Reverb };
    Q_ENUM(Value)

    constexpr EffectCategory() = default;
    constexpr EffectCategory(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // The slot index, 0 for the noise gate to 6 for the reverb.
    constexpr int slotIndex() const { return int(m_value); }

    // The category's text form, also its stored and JSON form.
    QString rawValue() const;
    // Exact, case-sensitive match against the seven raw values.
    static std::optional<EffectCategory> fromRawValue(const QString &raw);
    // Every category in slot order.
    static constexpr std::array<EffectCategory, 7> allCases()
    {
        return { NoiseGate, Comp, Drive, Amp, Mod, Delay, Reverb };
    }

private:
    Value m_value = NoiseGate;
};

// Hashes the raw value, so hashes agree with the text form.
size_t qHash(EffectCategory category, size_t seed = 0) noexcept;
