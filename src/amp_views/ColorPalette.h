// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpGainCategory.h"
#include "ColorScheme.h"
#include "EffectCategory.h"

#include <QColor>
#include <QCoreApplication>
#include <QHashFunctions>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// One of the nine colour themes the user can choose, stored by its raw value
// under the setting "colorPalette".  A theme gives the window background's
// two gradient colours per appearance, a colour per effect category and a
// colour per gain category.  The default theme is made of system colours
// (they follow the appearance); the other eight are fixed sRGB colours that
// do not.  The fixed status colours are the same in every theme.
class QSettings;
class ColorPalette
{
    Q_GADGET
    Q_DECLARE_TR_FUNCTIONS(ColorPalette)

public:
    enum Value { Default, Dracula, TokyoNight, Gruvbox, Macchiato, Nord, Solarized, Everforest, Kanagawa };
    Q_ENUM(Value)

    // Start and end of a background gradient, drawn from the top-leading to
    // the bottom-trailing corner.
    struct Gradient
    {
        QColor start;
        QColor end;
        friend bool operator==(const Gradient &, const Gradient &) = default;
    };

    constexpr ColorPalette() = default;
    constexpr ColorPalette(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<ColorPalette, 9> allCases()
    {
        return { Default, Dracula, TokyoNight, Gruvbox, Macchiato, Nord, Solarized, Everforest, Kanagawa };
    }

    // The stored name ("tokyoNight"); also the theme's id.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // What the theme picker shows ("Tokyo Night").
    QString displayName() const;
    // Exact, case-sensitive match against the nine raw values.
    static std::optional<ColorPalette> fromRawValue(const QString &raw);
    // The theme a stored name stands for: any text that names no theme (the
    // empty text included) means the default theme.
    static ColorPalette fromStored(const QString &stored);
    // The theme named by "colorPalette" in `settings`.
    static ColorPalette current(const QSettings &settings);

    static Gradient darkGradientColors(ColorPalette palette);
    static Gradient lightGradientColors(ColorPalette palette);
    // The dark pair for the dark scheme, the light pair otherwise.
    static Gradient backgroundGradient(ColorScheme scheme, ColorPalette palette);

    // The default theme's colours are the scheme's shade of a system colour;
    // every other theme ignores the scheme.
    static QColor effectCategoryColor(EffectCategory category, ColorPalette palette, ColorScheme scheme);
    static QColor gainCategoryColor(AmpGainCategory category, ColorPalette palette, ColorScheme scheme);

    // The fixed status colours (system colours, so the scheme picks the shade).
    static QColor slotActive(ColorScheme scheme);
    static QColor destructive(ColorScheme scheme);
    static QColor statusOn(ColorScheme scheme);
    static QColor statusOff(ColorScheme scheme);
    static QColor liked(ColorScheme scheme);
    static QColor verifiedBadge(ColorScheme scheme);

private:
    Value m_value = Default;
};

// Hashes the raw value, so hashes agree with the stored form.
size_t qHash(ColorPalette palette, size_t seed = 0) noexcept;
