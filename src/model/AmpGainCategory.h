// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The gain class of an amp effect.  It gives a tone its fallback picture and
// colour wherever no image is available.
class AmpGainCategory
{
    Q_GADGET

public:
    enum Value { Clean, Crunch, HighGain, Acoustic, Bass };
    Q_ENUM(Value)

    constexpr AmpGainCategory() = default;
    constexpr AmpGainCategory(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // The category's text form, as a saved tone stores it.
    QString rawValue() const;
    // Exact, case-sensitive match against the five raw values.
    static std::optional<AmpGainCategory> fromRawValue(const QString &raw);
    // What the views show for the category ("High Gain"); not translated.
    QString displayName() const;
    // The name of the category's symbol ("bolt.fill"), looked up in the
    // views' symbol set.
    QString systemImage() const;
    // The symbol shown where no category is known.
    static QString unknownSystemImage() { return QStringLiteral("guitars"); }
    // Every category in declaration order (the amp picker's sections).
    static constexpr std::array<AmpGainCategory, 5> allCases()
    {
        return { Clean, Crunch, HighGain, Acoustic, Bass };
    }

    // The amp identifiers of one category, in their stored order.
    static const QStringList &ampIds(AmpGainCategory category);
    // Amp identifier -> category for all 33 amps.
    static const QHash<QString, AmpGainCategory> &categoryByAmpId();

    // Exact lookup of one amp identifier; no alias, no trimming.
    static std::optional<AmpGainCategory> categoryForAmpId(const QString &ampId);
    // The category of the first identifier of a comma-separated list that
    // names an amp.  Empty pieces are skipped; pieces are not trimmed.
    static std::optional<AmpGainCategory> categoryForAmpIdList(const QString &ampIdList);

private:
    Value m_value = Clean;
};

// Hashes the raw value, so hashes agree with the text form.
size_t qHash(AmpGainCategory category, size_t seed = 0) noexcept;
