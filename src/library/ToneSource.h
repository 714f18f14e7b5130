// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHashFunctions>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The listing the tone browser shows.  The raw value is also the label of
// the source picker.
class ToneSource
{
    Q_GADGET

public:
    enum Value {
        Browse, // "Browse": the public ToneShare listing
        Favorites, // "Favorites": the signed-in user's liked tones
        MyTones, // "My Tones": the signed-in user's own uploads
        Recent, // "Recent": the cloud tones among the recent tones (never fetched)
    };
    Q_ENUM(Value)

    constexpr ToneSource() = default;
    constexpr ToneSource(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    // Exactly one of the four raw values (case and spaces as written).
    static std::optional<ToneSource> fromRawValue(const QString &raw);
    // In the picker's order.
    static constexpr std::array<ToneSource, 4> allCases() { return { Browse, Favorites, MyTones, Recent }; }

private:
    Value m_value = Browse;
};

// Hashes the raw value.
size_t qHash(ToneSource source, size_t seed = 0) noexcept;
