// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ColorPalette.h"

#include "AppSettings.h"
#include "SystemColor.h"

namespace {

// Colour components as fractions from 0 to 1; color() narrows them to float for QColor::fromRgbF.
struct Rgb
{
    double red;
    double green;
    double blue;
    QColor color() const { return QColor::fromRgbF(float(red), float(green), float(blue)); }
};

// One theme's background: a start and end colour for the dark scheme and another pair for the
// light scheme.
struct GradientRow
{
    Rgb darkStart;
    Rgb darkEnd;
    Rgb lightStart;
    Rgb lightEnd;
};

// Rows in theme order.
constexpr std::array<GradientRow, 9> gradients { {
    { { 0.1, 0.1, 0.22 }, { 0.02, 0.02, 0.05 }, { 0.92, 0.92, 0.98 }, { 0.96, 0.96, 0.98 } },
    { { 0.18, 0.06, 0.24 }, { 0.03, 0.02, 0.08 }, { 0.94, 0.9, 0.98 }, { 0.98, 0.96, 0.99 } },
    { { 0.08, 0.08, 0.24 }, { 0.02, 0.02, 0.08 }, { 0.9, 0.92, 0.98 }, { 0.96, 0.96, 0.99 } },
    { { 0.18, 0.12, 0.06 }, { 0.06, 0.04, 0.02 }, { 0.98, 0.94, 0.88 }, { 0.98, 0.96, 0.94 } },
    { { 0.18, 0.08, 0.18 }, { 0.05, 0.03, 0.06 }, { 0.96, 0.92, 0.96 }, { 0.98, 0.96, 0.98 } },
    { { 0.1, 0.14, 0.2 }, { 0.03, 0.04, 0.06 }, { 0.9, 0.94, 0.98 }, { 0.95, 0.96, 0.98 } },
    { { 0, 0.1, 0.14 }, { 0.01, 0.05, 0.08 }, { 0.99, 0.96, 0.89 }, { 0.98, 0.97, 0.94 } },
    { { 0.1, 0.14, 0.08 }, { 0.04, 0.06, 0.03 }, { 0.92, 0.96, 0.9 }, { 0.96, 0.97, 0.94 } },
    { { 0.1, 0.08, 0.16 }, { 0.04, 0.03, 0.08 }, { 0.92, 0.9, 0.96 }, { 0.96, 0.95, 0.98 } },
} };

// Effect category colours of the eight fixed themes (Dracula to Kanagawa),
// columns in slot order.
constexpr std::array<std::array<Rgb, 7>, 8> effectColors { {
    { { { 1, 0.475, 0.776 }, { 0.545, 0.914, 0.992 }, { 1, 0.722, 0.424 }, { 1, 0.333, 0.333 },
        { 0.741, 0.576, 0.976 }, { 0.898, 0.749, 0.18 }, { 0.314, 0.98, 0.482 } } },
    { { { 0.616, 0.486, 0.847 }, { 0.451, 0.855, 0.792 }, { 1, 0.62, 0.392 }, { 0.969, 0.463, 0.557 },
        { 0.733, 0.604, 0.969 }, { 0.478, 0.635, 0.969 }, { 0.706, 0.976, 0.973 } } },
    { { { 0.98, 0.741, 0.184 }, { 0.514, 0.647, 0.596 }, { 0.996, 0.502, 0.098 }, { 0.984, 0.286, 0.204 },
        { 0.827, 0.525, 0.608 }, { 0.514, 0.647, 0.596 }, { 0.557, 0.753, 0.486 } } },
    { { { 0.961, 0.741, 0.902 }, { 0.569, 0.843, 0.89 }, { 0.961, 0.663, 0.498 }, { 0.929, 0.529, 0.588 },
        { 0.776, 0.627, 0.965 }, { 0.541, 0.678, 0.957 }, { 0.545, 0.835, 0.792 } } },
    { { { 0.922, 0.796, 0.545 }, { 0.533, 0.753, 0.816 }, { 0.816, 0.529, 0.439 }, { 0.749, 0.38, 0.416 },
        { 0.706, 0.557, 0.678 }, { 0.369, 0.506, 0.675 }, { 0.561, 0.737, 0.733 } } },
    { { { 0.71, 0.537, 0 }, { 0.149, 0.545, 0.824 }, { 0.796, 0.294, 0.086 }, { 0.863, 0.196, 0.184 },
        { 0.514, 0.58, 0.588 }, { 0.165, 0.631, 0.596 }, { 0.522, 0.6, 0 } } },
    { { { 0.859, 0.757, 0.478 }, { 0.498, 0.757, 0.71 }, { 0.906, 0.588, 0.365 }, { 0.906, 0.459, 0.471 },
        { 0.82, 0.596, 0.741 }, { 0.514, 0.698, 0.541 }, { 0.635, 0.773, 0.584 } } },
    { { { 0.882, 0.773, 0.478 }, { 0.498, 0.71, 0.812 }, { 1, 0.659, 0.388 }, { 0.91, 0.38, 0.424 },
        { 0.647, 0.545, 0.847 }, { 0.494, 0.596, 0.827 }, { 0.588, 0.788, 0.667 } } },
} };

// Gain category colours of the eight fixed themes, columns in category order.
constexpr std::array<std::array<Rgb, 5>, 8> gainColors { {
    { { { 0.545, 0.914, 0.992 }, { 1, 0.722, 0.424 }, { 1, 0.333, 0.333 }, { 0.314, 0.98, 0.482 },
        { 0.741, 0.576, 0.976 } } },
    { { { 0.451, 0.855, 0.792 }, { 1, 0.62, 0.392 }, { 0.969, 0.463, 0.557 }, { 0.62, 0.808, 0.416 },
        { 0.733, 0.604, 0.969 } } },
    { { { 0.514, 0.647, 0.596 }, { 0.996, 0.502, 0.098 }, { 0.984, 0.286, 0.204 }, { 0.722, 0.733, 0.149 },
        { 0.827, 0.525, 0.608 } } },
    { { { 0.569, 0.843, 0.89 }, { 0.961, 0.663, 0.498 }, { 0.929, 0.529, 0.588 }, { 0.651, 0.855, 0.584 },
        { 0.776, 0.627, 0.965 } } },
    { { { 0.533, 0.753, 0.816 }, { 0.816, 0.529, 0.439 }, { 0.749, 0.38, 0.416 }, { 0.639, 0.745, 0.549 },
        { 0.706, 0.557, 0.678 } } },
    { { { 0.149, 0.545, 0.824 }, { 0.796, 0.294, 0.086 }, { 0.863, 0.196, 0.184 }, { 0.522, 0.6, 0 },
        { 0.424, 0.443, 0.769 } } },
    { { { 0.498, 0.757, 0.71 }, { 0.906, 0.588, 0.365 }, { 0.906, 0.459, 0.471 }, { 0.635, 0.773, 0.584 },
        { 0.82, 0.596, 0.741 } } },
    { { { 0.498, 0.71, 0.812 }, { 1, 0.659, 0.388 }, { 0.91, 0.38, 0.424 }, { 0.588, 0.788, 0.667 },
        { 0.647, 0.545, 0.847 } } },
} };

// The default theme, by slot order and by gain category order.
constexpr std::array<SystemColor, 7> defaultEffectColors { SystemColor::Gray, SystemColor::Cyan,
    SystemColor::Orange, SystemColor::Red, SystemColor::Purple, SystemColor::Blue, SystemColor::Teal };
// Both default tables name system colours rather than fixed values, so the Default palette follows
// the colour scheme, unlike the fixed themes, whose Rgb entries are the same in either scheme.
constexpr std::array<SystemColor, 5> defaultGainColors { SystemColor::Cyan, SystemColor::Orange,
    SystemColor::Red, SystemColor::Green, SystemColor::Purple };

// The palette's enumerator value used as a table row: gradients is indexed by it directly, while
// the eight-row colour tables subtract one because Default has no row there.
std::size_t row(ColorPalette palette)
{
    return std::size_t(ColorPalette::Value(palette));
}

} // namespace

// The string kept in settings; it is not passed through tr, so a stored value is the same in every
// language and fromRawValue can match it.
QString ColorPalette::rawValue() const
{
    switch (m_value) {
    case Default:
        return QStringLiteral("default");
    case Dracula:
        return QStringLiteral("dracula");
    case TokyoNight:
        return QStringLiteral("tokyoNight");
    case Gruvbox:
        return QStringLiteral("gruvbox");
    case Macchiato:
        return QStringLiteral("macchiato");
    case Nord:
        return QStringLiteral("nord");
    case Solarized:
        return QStringLiteral("solarized");
    case Everforest:
        return QStringLiteral("everforest");
    case Kanagawa:
        return QStringLiteral("kanagawa");
    }
    return {};
}

// The user-facing name, translated through tr; anything stored or compared uses rawValue instead.
QString ColorPalette::displayName() const
{
    switch (m_value) {
    case Default:
        return tr("Default");
    case Dracula:
        return tr("Dracula");
    case TokyoNight:
        return tr("Tokyo Night");
    case Gruvbox:
        return tr("Gruvbox");
    case Macchiato:
        return tr("Macchiato");
    case Nord:
        return tr("Nord");
    case Solarized:
        return tr("Solarized");
    case Everforest:
        return tr("Everforest");
    case Kanagawa:
        return tr("Kanagawa");
    }
    return {};
}

// Tries each palette from allCases in turn and returns the first whose raw value equals the string
// exactly, so matching is case-sensitive: "Dracula" gives nullopt while "dracula" gives Dracula.
std::optional<ColorPalette> ColorPalette::fromRawValue(const QString &raw)
{
    for (const ColorPalette palette : allCases()) {
        if (palette.rawValue() == raw)
            return palette;
    }
    return std::nullopt;
}

// Text that matches no raw value falls back to Default instead of failing, so an unrecognised
// setting still yields a usable palette.
ColorPalette ColorPalette::fromStored(const QString &stored)
{
    return fromRawValue(stored).value_or(Default);
}

// Reads the stored palette string through AppSettings and decodes it with fromStored, so an
// unrecognised setting gives Default.
ColorPalette ColorPalette::current(const QSettings &settings)
{
    return fromStored(AppSettings::colorPalette(settings));
}

// Indexes gradients straight by the palette's row, so every palette, Default included, has its own
// pair; the result is start then end.
ColorPalette::Gradient ColorPalette::darkGradientColors(ColorPalette palette)
{
    const GradientRow &colors = gradients[row(palette)];
    return { colors.darkStart.color(), colors.darkEnd.color() };
}

ColorPalette::Gradient ColorPalette::lightGradientColors(ColorPalette palette)
{
    const GradientRow &colors = gradients[row(palette)];
    return { colors.lightStart.color(), colors.lightEnd.color() };
}

// Only ColorScheme::Dark picks the dark pair; any other scheme gets the light one.
ColorPalette::Gradient ColorPalette::backgroundGradient(ColorScheme scheme, ColorPalette palette)
{
    return scheme == ColorScheme::Dark ? darkGradientColors(palette) : lightGradientColors(palette);
}

QColor ColorPalette::effectCategoryColor(EffectCategory category, ColorPalette palette, ColorScheme scheme)
{
    // The category's slot index is the column, so it must lie in 0 to 6 for the seven-column
    // tables; std::array's operator[] does no bounds check.
    const auto column = std::size_t(category.slotIndex());
    if (palette == Default)
        return systemColor(defaultEffectColors[column], scheme);
    // Fixed themes start at table row 0, hence the minus one: Dracula, at row 1, reads
    // effectColors[0]; scheme is not used on this path.
    return effectColors[row(palette) - 1][column].color();
}

QColor ColorPalette::gainCategoryColor(AmpGainCategory category, ColorPalette palette, ColorScheme scheme)
{
    // The gain category's enumerator value is the column, so it must lie in 0 to 4 for the
    // five-column tables.
    const auto column = std::size_t(AmpGainCategory::Value(category));
    if (palette == Default)
        return systemColor(defaultGainColors[column], scheme);
    // The same row shift as in effectCategoryColor: Kanagawa, the last theme at row 8, reads
    // gainColors[7].
    return gainColors[row(palette) - 1][column].color();
}

// From here on each colour is the system colour for the scheme, the same under every palette;
// several share a hue (green for slotActive and statusOn, red for destructive, statusOff and
// liked) yet remain separate functions.
QColor ColorPalette::slotActive(ColorScheme scheme)
{
    return systemColor(SystemColor::Green, scheme);
}

QColor ColorPalette::destructive(ColorScheme scheme)
{
    return systemColor(SystemColor::Red, scheme);
}

QColor ColorPalette::statusOn(ColorScheme scheme)
{
    return systemColor(SystemColor::Green, scheme);
}

QColor ColorPalette::statusOff(ColorScheme scheme)
{
    return systemColor(SystemColor::Red, scheme);
}

QColor ColorPalette::liked(ColorScheme scheme)
{
    return systemColor(SystemColor::Red, scheme);
}

QColor ColorPalette::verifiedBadge(ColorScheme scheme)
{
    return systemColor(SystemColor::Blue, scheme);
}

// Hashes the raw string with the given seed, so two palettes with the same raw value hash alike in
// Qt's hash-based containers.
size_t qHash(ColorPalette palette, size_t seed) noexcept
{
    return qHash(palette.rawValue(), seed);
}
