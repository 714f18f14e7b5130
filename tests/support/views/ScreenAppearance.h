// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"
#include "ViewHarness.h"

#include <QString>
#include <QTest>

// The appearances a screen suite shows its screens in, as the rows of its
// global data: every test function then runs once in each.
//
//     void TestScreens::initTestCase_data() { ScreenAppearance::addRows(ScreenAppearance::WithThemes); }
//     ...
//     ViewHarness harness(fixture.environment, u"amp_views"_s);
//     ScreenAppearance::apply(harness);   // the current row's appearance
namespace ScreenAppearance {

enum Themes {
    DefaultTheme, // "light" and "dark"
    WithThemes, // also "light tokyoNight" and "dark tokyoNight"
};

// The global columns "scheme" (ColorScheme) and "palette" (a theme's stored
// name, empty for the default theme) and one row per appearance.
inline void addRows(Themes themes = DefaultTheme)
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QString>("palette");
    QTest::newRow("light") << ColorScheme::Light << QString();
    QTest::newRow("dark") << ColorScheme::Dark << QString();
    if (themes == WithThemes) {
        QTest::newRow("light tokyoNight") << ColorScheme::Light << QStringLiteral("tokyoNight");
        QTest::newRow("dark tokyoNight") << ColorScheme::Dark << QStringLiteral("tokyoNight");
    }
}

// The scheme of the current global row.
inline ColorScheme scheme()
{
    QFETCH_GLOBAL(ColorScheme, scheme);
    return scheme;
}

// The theme of the current global row (empty: the default theme).
inline QString palette()
{
    QFETCH_GLOBAL(QString, palette);
    return palette;
}

// Shows the harness's later views in the current global row's appearance.
inline void apply(ViewHarness &harness)
{
    harness.setAppearance(scheme(), palette());
}

} // namespace ScreenAppearance
