// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ColorAtAlpha.h"
#include "ColorPalette.h"
#include "SystemColor.h"
#include "TestSettings.h"
#include "Theme.h"
#include "ViewFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers the optional palette with Qt's meta-type system so that QTest::addColumn and QFETCH in
// the fromRawValue pair can carry it through a data row.
Q_DECLARE_METATYPE(std::optional<ColorPalette>)

class TestColorPalette : public QObject
{
    Q_OBJECT

private slots:
    void casesInOrder();
    // QtTest pairs each slot ending in _data with the slot of the same name without the suffix,
    // and runs that slot once for every row the data slot adds.
    void fromRawValue_data();
    void fromRawValue();
    void storedSetting_data();
    void storedSetting();
    void fixedThemesIgnoreTheScheme();
    void defaultThemeFollowsTheScheme();
    void gradients_data();
    void gradients();
    void themeRedrawsOnSettingAndScheme();
};

// Walks allCases once, collecting raw values and display names so that both lists pin the order as
// well as the content, and checks per palette that id and hash both follow the raw string.
void TestColorPalette::casesInOrder()
{
    QStringList raws;
    QStringList names;
    for (const ColorPalette palette : ColorPalette::allCases()) {
        raws << palette.rawValue();
        names << palette.displayName();
        QCOMPARE(palette.id(), palette.rawValue());
        // The same seed, 7, goes to both sides, so equal hashes show that a palette hashes exactly
        // like its raw string, whichever seed a hash table picks.
        QCOMPARE(qHash(palette, 7), qHash(palette.rawValue(), 7));
    }
    // Raw values are the stored camelCase identifiers, nine of them with default first.
    QCOMPARE(raws,
        (QStringList { u"default"_s, u"dracula"_s, u"tokyoNight"_s, u"gruvbox"_s, u"macchiato"_s, u"nord"_s,
            u"solarized"_s, u"everforest"_s, u"kanagawa"_s }));
    // Display names follow the same nine positions, so a name at index i belongs to the raw value
    // at index i, for example "Tokyo Night" to tokyoNight.
    QCOMPARE(names,
        (QStringList { u"Default"_s, u"Dracula"_s, u"Tokyo Night"_s, u"Gruvbox"_s, u"Macchiato"_s, u"Nord"_s,
            u"Solarized"_s, u"Everforest"_s, u"Kanagawa"_s }));
}

// Only an exact raw value maps to a palette: a display name, a different case, a leading space or
// a null string all give an empty optional, so the lookup neither trims nor folds case.
void TestColorPalette::fromRawValue_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<ColorPalette>>("expected");
    // One shared empty optional for every rejected row.
    const std::optional<ColorPalette> none;
    QTest::newRow("tokyoNight") << u"tokyoNight"_s << std::optional(ColorPalette(ColorPalette::TokyoNight));
    QTest::newRow("kanagawa") << u"kanagawa"_s << std::optional(ColorPalette(ColorPalette::Kanagawa));
    QTest::newRow("default") << u"default"_s << std::optional(ColorPalette(ColorPalette::Default));
    QTest::newRow("display name") << u"Tokyo Night"_s << none;
    QTest::newRow("capitalised") << u"Nord"_s << none;
    QTest::newRow("padded") << u" nord"_s << none;
    // A null string is rejected like any unknown text rather than meaning Default.
    QTest::newRow("empty") << QString() << none;
}

void TestColorPalette::fromRawValue()
{
    QFETCH(QString, raw);
    QFETCH(std::optional<ColorPalette>, expected);
    // Two optionals compare equal when both are empty or both hold the same palette, so rejected
    // and accepted rows share this one comparison.
    QCOMPARE(ColorPalette::fromRawValue(raw), expected);
}

void TestColorPalette::storedSetting_data()
{
    // What the views draw for what the settings hold.
    QTest::addColumn<QVariant>("stored");
    // The expected palette travels as an int and is cast back to ColorPalette::Value where it is
    // used.
    QTest::addColumn<int>("expected");
    // An invalid QVariant marks a row where storedSetting writes nothing, so the key stays absent;
    // like empty or unknown text, it falls back to Default.
    QTest::newRow("absent") << QVariant() << int(ColorPalette::Default);
    QTest::newRow("empty text") << QVariant(QString()) << int(ColorPalette::Default);
    QTest::newRow("display name") << QVariant(u"Tokyo Night"_s) << int(ColorPalette::Default);
    QTest::newRow("unknown name") << QVariant(u"sepia"_s) << int(ColorPalette::Default);
    QTest::newRow("nord") << QVariant(u"nord"_s) << int(ColorPalette::Nord);
    QTest::newRow("gruvbox") << QVariant(u"gruvbox"_s) << int(ColorPalette::Gruvbox);
}

// Writes the row's value under colorPalette, then checks that the static lookup, a Theme built
// over the same store, and the dark gradient all resolve to the expected palette.
void TestColorPalette::storedSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    TestSettings settings;
    // Only valid variants are written, so the "absent" row reads a key that was never set rather
    // than one holding an invalid value.
    if (stored.isValid())
        QSettings().setValue(u"colorPalette"_s, stored);
    // A fresh QSettings reads what the temporary on the line above wrote.
    QSettings store;
    QCOMPARE(int(ColorPalette::current(store)), expected);

    // The Theme sees the store through ObservableSettings, so its palette has to agree with
    // ColorPalette::current on the same data.
    ObservableSettings observed(store);
    const Theme theme(&observed, ColorScheme::Dark);
    QCOMPARE(int(theme.palette()), expected);
    // The gradient of the current palette is the stored one's.
    QCOMPARE(ColorPalette::backgroundGradient(ColorScheme::Dark, ColorPalette::current(store)),
        ColorPalette::darkGradientColors(ColorPalette::Value(expected)));
    // For the "nord" row the theme's start colour must equal darkGradientColors(Nord).start, since
    // the theme was built with the dark scheme.
    QCOMPARE(theme.backgroundStart(), ColorPalette::darkGradientColors(ColorPalette::Value(expected)).start);
}

// Pins a few exact colours, then checks that for every palette except Default each category colour
// is valid and identical under the light and dark schemes.
void TestColorPalette::fixedThemesIgnoreTheScheme()
{
    // Takes doubles and narrows them to float for QColor::fromRgbF, so the literals below build
    // colours the same way the palette does.
    const auto rgb
        = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    // Dracula is asked for with the light scheme, yet the expected value is one fixed colour.
    QCOMPARE(ColorPalette::effectCategoryColor(
                 EffectCategory::NoiseGate, ColorPalette::Dracula, ColorScheme::Light),
        rgb(1, 0.475, 0.776));
    QCOMPARE(
        ColorPalette::effectCategoryColor(EffectCategory::Reverb, ColorPalette::Kanagawa, ColorScheme::Dark),
        rgb(0.588, 0.788, 0.667));
    QCOMPARE(
        ColorPalette::effectCategoryColor(EffectCategory::Amp, ColorPalette::Solarized, ColorScheme::Dark),
        rgb(0.863, 0.196, 0.184));
    // Gruvbox's compressor and delay share a colour.
    QCOMPARE(
        ColorPalette::effectCategoryColor(EffectCategory::Comp, ColorPalette::Gruvbox, ColorScheme::Dark),
        ColorPalette::effectCategoryColor(EffectCategory::Delay, ColorPalette::Gruvbox, ColorScheme::Dark));
    QCOMPARE(ColorPalette::gainCategoryColor(
                 AmpGainCategory::Acoustic, ColorPalette::TokyoNight, ColorScheme::Dark),
        rgb(0.62, 0.808, 0.416));
    QCOMPARE(
        ColorPalette::gainCategoryColor(AmpGainCategory::Bass, ColorPalette::Solarized, ColorScheme::Light),
        rgb(0.424, 0.443, 0.769));

    for (const ColorPalette palette : ColorPalette::allCases()) {
        // Default is skipped because its colours follow the scheme, which
        // defaultThemeFollowsTheScheme checks.
        if (palette == ColorPalette::Default)
            continue;
        for (const EffectCategory category : EffectCategory::allCases()) {
            const QColor light = ColorPalette::effectCategoryColor(category, palette, ColorScheme::Light);
            QVERIFY(light.isValid());
            // Full opacity is required of effect colours; gain colours below are checked only for
            // validity and scheme independence.
            QCOMPARE(light.alphaF(), 1.0f);
            // The dark lookup must return exactly the light one.
            QCOMPARE(ColorPalette::effectCategoryColor(category, palette, ColorScheme::Dark), light);
        }
        for (const AmpGainCategory category : AmpGainCategory::allCases()) {
            const QColor light = ColorPalette::gainCategoryColor(category, palette, ColorScheme::Light);
            QVERIFY(light.isValid());
            QCOMPARE(ColorPalette::gainCategoryColor(category, palette, ColorScheme::Dark), light);
        }
    }
}

// Maps each category to the system colour the Default palette must return for it, then checks
// every pair and the status colours under both schemes.
void TestColorPalette::defaultThemeFollowsTheScheme()
{
    // The default theme and the status colours are system colours: their
    // shade is the scheme's.
    const QList<std::pair<EffectCategory, SystemColor>> effects {
        { EffectCategory::NoiseGate, SystemColor::Gray },
        { EffectCategory::Comp, SystemColor::Cyan },
        { EffectCategory::Drive, SystemColor::Orange },
        { EffectCategory::Amp, SystemColor::Red },
        { EffectCategory::Mod, SystemColor::Purple },
        { EffectCategory::Delay, SystemColor::Blue },
        { EffectCategory::Reverb, SystemColor::Teal },
    };
    // Cyan, Orange, Red and Purple also appear in the effect table, so the same system colour
    // serves more than one category.
    const QList<std::pair<AmpGainCategory, SystemColor>> gains {
        { AmpGainCategory::Clean, SystemColor::Cyan },
        { AmpGainCategory::Crunch, SystemColor::Orange },
        { AmpGainCategory::HighGain, SystemColor::Red },
        { AmpGainCategory::Acoustic, SystemColor::Green },
        { AmpGainCategory::Bass, SystemColor::Purple },
    };
    // Each expected value is looked up with the scheme under test, so Default's colour has to
    // change exactly as the system colour does.
    for (const ColorScheme scheme : { ColorScheme::Light, ColorScheme::Dark }) {
        for (const auto &[category, color] : effects)
            QCOMPARE(ColorPalette::effectCategoryColor(category, ColorPalette::Default, scheme),
                systemColor(color, scheme));
        for (const auto &[category, color] : gains)
            QCOMPARE(ColorPalette::gainCategoryColor(category, ColorPalette::Default, scheme),
                systemColor(color, scheme));
        QCOMPARE(ColorPalette::slotActive(scheme), systemColor(SystemColor::Green, scheme));
        QCOMPARE(ColorPalette::statusOn(scheme), systemColor(SystemColor::Green, scheme));
        QCOMPARE(ColorPalette::destructive(scheme), systemColor(SystemColor::Red, scheme));
        QCOMPARE(ColorPalette::statusOff(scheme), systemColor(SystemColor::Red, scheme));
        QCOMPARE(ColorPalette::liked(scheme), systemColor(SystemColor::Red, scheme));
        QCOMPARE(ColorPalette::verifiedBadge(scheme), systemColor(SystemColor::Blue, scheme));
    }
    // Light and dark red differ, so the loop's comparisons prove the scheme is followed; if
    // systemColor ignored the scheme, the loop alone could pass.
    QVERIFY(systemColor(SystemColor::Red, ColorScheme::Light)
        != systemColor(SystemColor::Red, ColorScheme::Dark));
}

// Each list holds six components: the start colour's red, green and blue, then the end colour's.
void TestColorPalette::gradients_data()
{
    QTest::addColumn<int>("palette");
    QTest::addColumn<QList<double>>("dark");
    QTest::addColumn<QList<double>>("light");
    // For example, the default dark row becomes a start of fromRgbF(0.1, 0.1, 0.22) and an end of
    // fromRgbF(0.02, 0.02, 0.05).
    QTest::newRow("default") << int(ColorPalette::Default)
                             << QList<double> { 0.1, 0.1, 0.22, 0.02, 0.02, 0.05 }
                             << QList<double> { 0.92, 0.92, 0.98, 0.96, 0.96, 0.98 };
    QTest::newRow("solarized") << int(ColorPalette::Solarized)
                               << QList<double> { 0, 0.1, 0.14, 0.01, 0.05, 0.08 }
                               << QList<double> { 0.99, 0.96, 0.89, 0.98, 0.97, 0.94 };
    QTest::newRow("kanagawa") << int(ColorPalette::Kanagawa)
                              << QList<double> { 0.1, 0.08, 0.16, 0.04, 0.03, 0.08 }
                              << QList<double> { 0.92, 0.9, 0.96, 0.96, 0.95, 0.98 };
}

// Checks that backgroundGradient picks the dark or light pair by scheme and that each pair matches
// the row's numbers.
void TestColorPalette::gradients()
{
    QFETCH(int, palette);
    QFETCH(QList<double>, dark);
    QFETCH(QList<double>, light);
    // Reads indices 0 to 5, so every list in the data must hold six numbers.
    const auto pair = [](const QList<double> &c) {
        return ColorPalette::Gradient { QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2])),
            QColor::fromRgbF(float(c[3]), float(c[4]), float(c[5])) };
    };
    // Turns the int from the data row back into the enum the palette functions take.
    const auto chosen = ColorPalette::Value(palette);
    QCOMPARE(ColorPalette::darkGradientColors(chosen), pair(dark));
    QCOMPARE(ColorPalette::lightGradientColors(chosen), pair(light));
    QCOMPARE(ColorPalette::backgroundGradient(ColorScheme::Dark, chosen), pair(dark));
    QCOMPARE(ColorPalette::backgroundGradient(ColorScheme::Light, chosen), pair(light));
}

// Checks that the theme emits changed once for each real change of palette or scheme, and not at
// all when the same value is set again.
void TestColorPalette::themeRedrawsOnSettingAndScheme()
{
    ViewFixture fixture;
    Theme &theme = fixture.environment.theme();
    QSignalSpy changed(&theme, &Theme::changed);
    // Taken before the palette changes, so the later inequality shows the new palette reached the
    // theme's colours.
    const QColor defaultDrive = theme.effectCategoryColor(EffectCategory::Drive);

    // The palette is changed through user settings alone; the theme picks it up through those
    // settings.
    fixture.userSettings.setColorPalette(u"nord"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(theme.paletteName(), u"nord"_s);
    QCOMPARE(theme.effectCategoryColor(EffectCategory::Drive),
        ColorPalette::effectCategoryColor(EffectCategory::Drive, ColorPalette::Nord, ColorScheme::Light));
    QVERIFY(theme.effectCategoryColor(EffectCategory::Drive) != defaultDrive);
    // Setting the value the theme already holds must not emit, so the count stays at 1.
    fixture.userSettings.setColorPalette(u"nord"_s);
    QCOMPARE(changed.count(), 1);

    // A scheme switch is a second source of change and brings the count to 2.
    theme.setColorScheme(ColorScheme::Dark);
    QCOMPARE(changed.count(), 2);
    QVERIFY(theme.isDark());
    // After the switch the theme draws Nord's dark gradient.
    QCOMPARE(theme.backgroundEnd(), ColorPalette::darkGradientColors(ColorPalette::Nord).end);
    // A repeated scheme is ignored like a repeated palette.
    theme.setColorScheme(ColorScheme::Dark);
    QCOMPARE(changed.count(), 2);
    // An index out of range is the first category, never a crash.
    QCOMPARE(theme.effectCategoryColor(42), theme.effectCategoryColor(0));
    // A negative index falls back to the first category as well.
    QCOMPARE(theme.gainCategoryColor(-1), theme.gainCategoryColor(0));
    // In the dark an overlay is white at its dark opacity.
    QCOMPARE(theme.overlay(0.16, 0.14), atAlpha(Qt::white, 0.16));
}

// Builds main() around a QCoreApplication, so the run needs no window system.
QTEST_GUILESS_MAIN(TestColorPalette)
#include "tst_colorpalette.moc"
