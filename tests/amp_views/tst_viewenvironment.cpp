// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What every view stands on: the colour scheme from the desktop portal, the
// symbol set drawn in a colour, the environment on an engine and the
// life of a view-model.
#include "ConnectionStepsView.h"
#include "PortalSettingsStandIn.h"
#include "PrivateDBusDaemon.h"
#include "SymbolItem.h"
#include "Symbols.h"
#include "SystemColorScheme.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<ColorScheme>)

class TestViewEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void portalValues_data();
    void portalValues();
    void paletteFallback();
    void theDesktopPortalIsFollowedLive_data();
    void theDesktopPortalIsFollowedLive();
    void withoutAPortalThePaletteIsFollowedLive();
    void symbolsAreDrawnInTheirColour();
    void anUnknownSymbolDrawsTheFallbackAndSaysSo();
    void theEngineServesTheInstalledEnvironment();
    void colourBindingsFollowTheAppearanceAndTheTheme();
    void aThemePaletteFollowsTheAppearance();
    void aViewModelStartsOnceWithItsEnvironment();
};

void TestViewEnvironment::portalValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<ColorScheme>>("expected");
    const std::optional<ColorScheme> none;
    const auto wrapped = [](const QVariant &inner) { return QVariant::fromValue(QDBusVariant(inner)); };
    QTest::newRow("1 is dark") << QVariant(1u) << std::optional(ColorScheme::Dark);
    QTest::newRow("2 is light") << QVariant(2u) << std::optional(ColorScheme::Light);
    QTest::newRow("0 is no preference") << QVariant(0u) << none;
    QTest::newRow("3 is unknown") << QVariant(3u) << none;
    QTest::newRow("Read's variant in a variant")
        << wrapped(wrapped(QVariant(1u))) << std::optional(ColorScheme::Dark);
    QTest::newRow("one variant") << wrapped(QVariant(2u)) << std::optional(ColorScheme::Light);
    QTest::newRow("signed") << QVariant(1) << std::optional(ColorScheme::Dark);
    QTest::newRow("text") << QVariant(u"1"_s) << none;
    QTest::newRow("boolean") << QVariant(true) << none;
    QTest::newRow("nothing") << QVariant() << none;
    QTest::newRow("empty variant inside") << wrapped(QVariant()) << none;
}

void TestViewEnvironment::portalValues()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<ColorScheme>, expected);
    QCOMPARE(SystemColorScheme::fromPortalValue(value), expected);
}

void TestViewEnvironment::paletteFallback()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    QCOMPARE(SystemColorScheme::fromPalette(dark), ColorScheme::Dark);
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 242));
    QCOMPARE(SystemColorScheme::fromPalette(light), ColorScheme::Light);
}

namespace {

QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

// A connection of its own to a private bus, closed with the fixture.
struct PrivateBus
{
    PrivateDBusDaemon daemon;
    QStringList names;

    QDBusConnection connect(const QString &name)
    {
        names.append(name);
        return QDBusConnection::connectToBus(daemon.address(), name);
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(names))
            QDBusConnection::disconnectFromBus(name);
    }
};

} // namespace

// A portal stand-in on a private bus tells its changes with the signal, the
// way xdg-desktop-portal does: the scheme follows them, whether the portal
// was there before the application or came after it, and a portal that
// ends and starts again is read anew.
void TestViewEnvironment::theDesktopPortalIsFollowedLive_data()
{
    QTest::addColumn<bool>("portalFirst");
    QTest::newRow("portal running at start") << true;
    QTest::newRow("portal starting after the application") << false;
}

void TestViewEnvironment::theDesktopPortalIsFollowedLive()
{
    QFETCH(bool, portalFirst);
    // The application palette is light: "no preference" falls back to it.
    QGuiApplication::setPalette(paletteWithWindow(QColor(239, 239, 242)));
    PrivateBus bus;
    QVERIFY2(bus.daemon.start(), qPrintable(bus.daemon.errorString()));
    PortalSettingsStandIn portal(bus.connect(u"portal"_s), 1);
    if (portalFirst)
        QVERIFY(portal.start());

    SystemColorScheme scheme(bus.connect(u"application"_s));
    QSignalSpy changed(&scheme, &SystemColorScheme::colorSchemeChanged);
    if (!portalFirst) {
        QTest::qWait(100);
        QCOMPARE(scheme.colorScheme(), ColorScheme::Light);
        QVERIFY(portal.start());
    }
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Dark);
    QCOMPARE(portal.reads(), 1);
    QCOMPARE(changed.count(), 1);

    // The desktop switches while the application runs.
    portal.setColorScheme(2);
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Light);
    portal.setColorScheme(1);
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Dark);
    // No preference: the palette decides.
    portal.setColorScheme(0);
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Light);
    QVERIFY(!scheme.portalPreference());
    QCOMPARE(changed.count(), 4);

    // The portal ends; the desktop is switched meanwhile; it starts again.
    portal.stop();
    portal.setColorScheme(1);
    QVERIFY(portal.start());
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Dark);
    QCOMPARE(portal.reads(), 2);
}

void TestViewEnvironment::withoutAPortalThePaletteIsFollowedLive()
{
    QGuiApplication::setPalette(paletteWithWindow(QColor(239, 239, 242)));
    PrivateBus bus;
    QVERIFY2(bus.daemon.start(), qPrintable(bus.daemon.errorString()));
    SystemColorScheme scheme(bus.connect(u"application"_s));
    QCOMPARE(scheme.colorScheme(), ColorScheme::Light);
    QSignalSpy changed(&scheme, &SystemColorScheme::colorSchemeChanged);

    // The desktop's theme changes the application palette.
    QGuiApplication::setPalette(paletteWithWindow(QColor(40, 40, 44)));
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Dark);
    QGuiApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Light);
    QCOMPARE(changed.count(), 2);

    // A portal's preference outranks the palette, whatever it does next.
    PortalSettingsStandIn portal(bus.connect(u"portal"_s), 1);
    QVERIFY(portal.start());
    QTRY_COMPARE(scheme.colorScheme(), ColorScheme::Dark);
    QGuiApplication::setPalette(paletteWithWindow(QColor(245, 245, 245)));
    QTest::qWait(50);
    QCOMPARE(scheme.colorScheme(), ColorScheme::Dark);
    QGuiApplication::setPalette(QPalette());
}

void TestViewEnvironment::symbolsAreDrawnInTheirColour()
{
    // Every symbol the records and views name has a file.
    for (const QString &name : { u"waveform"_s, u"guitars"_s, u"bolt.fill"_s, u"guitars.fill"_s,
             u"speaker.wave.3.fill"_s, u"circle"_s, u"checkmark.circle.fill"_s, u"wifi.slash"_s,
             u"chevron.right"_s, u"chevron.down"_s, u"magnifyingglass"_s })
        QVERIFY2(Symbols::has(name), qPrintable(name));

    const QColor tint(20, 160, 90);
    const QImage image = Symbols::render(u"checkmark.circle.fill"_s, tint, QSize(48, 48));
    QCOMPARE(image.size(), QSize(48, 48));
    // Inside the disc, left of the check: the tint, opaque.
    const QColor inside = image.pixelColor(8, 24);
    QCOMPARE(inside.rgb(), tint.rgb());
    QCOMPARE(inside.alpha(), 255);
    // The corner lies outside the disc, and the check is cut out of it.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(21, 28).alpha(), 0);

    // A wide box: the aspect is kept, the symbol centred.
    const QImage wide = Symbols::render(u"circle"_s, Qt::black, QSize(60, 30));
    QCOMPARE(wide.size(), QSize(60, 30));
    QCOMPARE(wide.pixelColor(2, 15).alpha(), 0);
    QVERIFY(wide.pixelColor(30 - 13, 15).alpha() > 0);
    // Nothing to draw into: an empty image, no crash.
    QVERIFY(Symbols::render(u"circle"_s, Qt::black, QSize()).isNull());
}

void TestViewEnvironment::anUnknownSymbolDrawsTheFallbackAndSaysSo()
{
    QVERIFY(!Symbols::has(u"sparkles"_s));
    QVERIFY(!Symbols::has(QString()));
    const QImage unknown = Symbols::render(u"sparkles"_s, Qt::black, QSize(24, 24));
    QCOMPARE(unknown, Symbols::render(Symbols::fallbackName(), Qt::black, QSize(24, 24)));
    QVERIFY(unknown != Symbols::render(u"circle"_s, Qt::black, QSize(24, 24)));

    // The item that paints it says so, once per name.
    SymbolItem item;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no symbol named.*sparkles"_s));
    item.setSymbol(u"sparkles"_s);
    item.setSymbol(u"circle"_s);
    item.setSymbol(u"sparkles"_s);
    QCOMPARE(item.symbol(), u"sparkles"_s);
}

void TestViewEnvironment::theEngineServesTheInstalledEnvironment()
{
    ViewFixture fixture;
    QQmlEngine engine;
    QVERIFY(!ViewEnvironment::of(&engine));
    fixture.environment.install(engine);
    QCOMPARE(ViewEnvironment::of(&engine), &fixture.environment);
    QCOMPARE(Theme::create(&engine, &engine), &fixture.environment.theme());

    // An engine without an environment still gets a theme, with a warning.
    QQmlEngine bare;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no view environment"_s));
    std::unique_ptr<Theme> fallback(Theme::create(&bare, &bare));
    QCOMPARE(fallback->paletteName(), u"default"_s);
}

void TestViewEnvironment::colourBindingsFollowTheAppearanceAndTheTheme()
{
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import Ampwright.AmpViews
        Item {
            required property ViewEnvironment environment
            property color overlay: Theme.overlay(0.1, 0.08)
            property color chosen: Theme.choose("white", "black")
            property color window: Theme.controlColor("Window")
            property color disabledText: Theme.controlColor("Text", true)
            property color drive: Theme.effectCategoryColor(2)
            property color crunch: Theme.gainCategoryColor(1)
        }
    )");
    QVERIFY(view);
    Theme &theme = fixture.environment.theme();
    const auto expected = [&theme] {
        return QList<QColor> { theme.overlay(0.1, 0.08), theme.choose(Qt::white, Qt::black),
            theme.controlColor(u"Window"_s), theme.controlColor(u"Text"_s, true),
            theme.effectCategoryColor(2), theme.gainCategoryColor(1) };
    };
    const auto bound = [view] {
        QList<QColor> colours;
        for (const char *name : { "overlay", "chosen", "window", "disabledText", "drive", "crunch" })
            colours.append(view->property(name).value<QColor>());
        return colours;
    };
    QCOMPARE(bound(), expected());
    const QList<QColor> light = bound();

    // The desktop turns dark while the view is shown: every colour follows.
    harness.setAppearance(ColorScheme::Dark);
    QCOMPARE(bound(), expected());
    const QList<QColor> dark = bound();
    for (qsizetype i = 0; i < light.size(); ++i) {
        if (i != 4 && i != 5) // the category colours may be the same in both
            QVERIFY2(dark[i] != light[i], qPrintable(QString::number(i)));
    }
    // Another theme: the category colours follow.
    harness.setAppearance(ColorScheme::Dark, u"nord"_s);
    QCOMPARE(bound(), expected());
    QVERIFY(bound() != dark);
}

void TestViewEnvironment::aThemePaletteFollowsTheAppearance()
{
    ViewFixture fixture;
    ViewHarness harness(fixture.environment, u"amp_views"_s);
    // A popup takes its palette once, when it is made: it has its own.
    QQuickItem *view = harness.showSource(R"(
        import QtQuick
        import QtQuick.Controls
        import Ampwright.AmpViews
        Item {
            id: root
            required property ViewEnvironment environment
            property alias popup: popup
            property alias child: child
            ThemePalette { theme: Theme; target: root }
            Item { id: child }
            Popup {
                id: popup
                ThemePalette { theme: Theme; target: popup }
            }
        }
    )");
    QVERIFY(view);
    const Theme &theme = fixture.environment.theme();
    const auto colour = [](QObject *target, const char *group, const char *role) {
        QObject *palette = target->property("palette").value<QObject *>();
        if (group)
            palette = palette->property(group).value<QObject *>();
        return palette->property(role).value<QColor>();
    };
    QObject *child = view->property("child").value<QObject *>();
    QObject *popup = view->property("popup").value<QObject *>();
    const auto check = [&] {
        for (QObject *target : { static_cast<QObject *>(view), child, popup }) {
            QCOMPARE(colour(target, nullptr, "window"), theme.controlColor(u"Window"_s));
            QCOMPARE(colour(target, nullptr, "buttonText"), theme.controlColor(u"ButtonText"_s));
            QCOMPARE(colour(target, "disabled", "text"), theme.controlColor(u"Text"_s, true));
            QCOMPARE(colour(target, "disabled", "window"), theme.controlColor(u"Window"_s));
        }
    };
    check();
    const QColor lightWindow = colour(popup, nullptr, "window");
    harness.setAppearance(ColorScheme::Dark, u"nord"_s);
    check();
    QVERIFY(colour(popup, nullptr, "window") != lightWindow);
}

void TestViewEnvironment::aViewModelStartsOnceWithItsEnvironment()
{
    ViewFixture fixture;
    ViewFixture other;
    ConnectionStepsView steps;
    QVERIFY(!steps.isStarted());
    // As QML builds it: nothing starts before the component is complete.
    steps.classBegin();
    steps.setEnvironment(&fixture.environment);
    QVERIFY(!steps.isStarted());
    steps.componentComplete();
    QVERIFY(steps.isStarted());
    QCOMPARE(steps.environment(), &fixture.environment);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"keeps the environment"_s));
    steps.setEnvironment(&other.environment);
    QCOMPARE(steps.environment(), &fixture.environment);
}

QTEST_MAIN(TestViewEnvironment)
#include "tst_viewenvironment.moc"
