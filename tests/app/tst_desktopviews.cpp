// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings tabs, the floating panel and the recent tones popover drawn
// through the view harness (failing on any QML warning), in light and dark,
// each grabbed to build/screenshots/app/ and checked for the texts it shows
// (and a dialog for the contrast of its texts).
#include "AdvancedSettingsTab.h"
#include "FloatingPanelView.h"
#include "RecentTones.h"
#include "RecentsPopover.h"
#include "ScreenSuite.h"
#include "ShownScreen.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "TextContrast.h"
#include "Theme.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QImage>
#include <QQmlEngineExtensionPlugin>
#include <QTest>

#include <algorithm>
#include <cmath>

// Renders the app's settings tabs, floating panel and recent tones popover through a Screen. A
// Screen is a ShownScreen over a ViewFixture that loads a QML file from the app module at a given
// size, checks its visible texts with shows and hides, and grabs a named screenshot. Tests that
// need a live tone first connect to a simulated amp. Recent tones are recorded into the fixture
// before the popover is shown, and the advanced tab's saved amp is written into QSettings before
// the tab is loaded. The plugins are imported so that both QML modules resolve from within the
// test binary.
Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString ampId = u"C0:FF:EE:00:00:40"_s;
// Prefix joined to each file name in show to locate the QML file.
const QString appModule = u"qrc:/Ampwright/App/"_s;

struct Screen : ShownScreen<ViewFixture>
{
    // The fixture's list of recent tones; records made before a show are what the popover lists.
    RecentTones &recents = fixture.recentTones;

    Screen()
        : ShownScreen(u"app"_s)
    {
    }

    QQuickItem *show(const QString &file, QSize size) { return harness.show(appModule + file, {}, size); }
    // Shown again at the height it asks for once its layout has run.
    QQuickItem *showAtImplicitHeight(const QString &file, int width)
    {
        QQuickItem *view = show(file, QSize(width, 400));
        // Null when the first load fails, and then no second load is tried.
        if (!view)
            return nullptr;
        return show(file, QSize(width, int(std::ceil(view->implicitHeight())) + 32));
    }
    // Adds the amp and connects to it, then runs the fixture for a second and settles the harness
    // so the views show the connected state. Returns false if the connection fails.
    bool connect()
    {
        fixture.central->addAmp(ampId, u"Zozav 40"_s);
        if (!fixture.connectTo(ampId))
            return false;
        fixture.run(1.0);
        harness.settle();
        return true;
    }
};

// Tone 1 gets a name too long for one line of the list. The image category is n % 5, so tones 2, 7
// and 12 share category value 2.
ToneReference recent(int n)
{
    ToneReference reference;
    reference.id = u"local-%1"_s.arg(n);
    reference.name
        = n == 1 ? u"A tone with a name far too long for one line of the list"_s : u"Recent Tone %1"_s.arg(n);
    reference.image = ToneImage::category(AmpGainCategory(AmpGainCategory::Value(n % 5)));
    return reference;
}

} // namespace

class TestDesktopViews : public ScreenSuite
{
    Q_OBJECT

private slots:

    void generalTab();
    void advancedTab();
    void panelWithoutATone();
    void panelWithATone();
    void panelVertical();
    void panelBackgrounds();
    void popoverEmpty();
    void popoverOneTone();
    void popoverFull();
};

void TestDesktopViews::generalTab()
{
    Screen s;
    QVERIFY(s.show(u"SettingsView.qml"_s, QSize(452, 412)));
    QVERIFY(s.shows({ u"General"_s, u"Advanced"_s, u"Start at Login"_s, u"Hide the tray icon"_s,
        u"Disable Noise Gate"_s, u"Color Theme"_s, u"Tone Thumbnails"_s }));
    // Checks that the General tab does not show this option.
    QVERIFY(!s.harness.visibleTexts().contains(u"Check for Updates Automatically"_s));
    s.harness.grab(u"settings-general"_s);
    // The whole tab, to look at every section.
    QVERIFY(s.show(u"GeneralSettingsTab.qml"_s, QSize(452, 740)));
    QVERIFY(s.shows({ u"Floating Panel"_s, u"Orientation"_s, u"Size"_s, u"Opaque Background"_s,
        u"Use Color Theme Background"_s, u"Support"_s, u"Version"_s }));
    s.harness.grab(u"settings-general-full"_s);
}

void TestDesktopViews::advancedTab()
{
    Screen s;
    QVERIFY(s.show(u"AdvancedSettingsTab.qml"_s, QSize(452, 470)));
    QVERIFY(s.shows({ u"Bluetooth"_s, u"No saved amp"_s, u"Clear Tone Caches"_s, u"Open Logs Folder"_s,
        u"Enable Persistent Logs"_s, u"Requires restarting the app to apply changes."_s,
        u"Reset All Settings"_s }));
    s.harness.grab(u"settings-advanced-no-amp"_s);

    // A saved name written before the reload is what the tab reads and shows as the saved amp.
    QSettings().setValue(u"ZozavSavedPeripheralName"_s, u"Zozav 40"_s);
    QVERIFY(s.show(u"AdvancedSettingsTab.qml"_s, QSize(452, 470)));
    QVERIFY(s.shows({ u"Saved Amp"_s, u"Zozav 40"_s, u"Forget Amp"_s }));
    QVERIFY(!s.harness.visibleTexts().contains(u"No saved amp"_s));
    s.harness.grab(u"settings-advanced-saved-amp"_s);

    // The tab's view model, which the test drives directly to open and close the confirmation.
    auto *advanced = s.harness.view()->property("viewModel").value<AdvancedSettingsTab *>();
    QVERIFY(advanced);
    advanced->requestForget();
    // Gives the dialog 200 ms to open before its texts are checked.
    s.harness.settle(200);
    QVERIFY(
        s.shows({ u"Forget Zozav 40?"_s, AdvancedSettingsTab::forgetMessage(), u"Forget"_s, u"Cancel"_s }));
    s.harness.grab(u"settings-advanced-forget"_s);

    // While it is open the appearance switches both ways: the title, the
    // message and the buttons stay readable on the dialog's box.
    auto *dialog = s.harness.view()->findChild<QObject *>(u"forgetConfirmation"_s);
    QVERIFY(dialog);
    // Order matters: indices 0 and 1 are the header and message, and 2 and 3 are the Forget and
    // Cancel labels read after the loop below.
    QList<QQuickItem *> texts { dialog->property("header").value<QQuickItem *>(),
        dialog->property("contentItem").value<QQuickItem *>() };
    for (const char *name : { "confirmForget", "cancelButton" }) {
        QQuickItem *button = s.harness.findItem(QString::fromLatin1(name));
        QVERIFY2(button, name);
        texts.append(button->property("contentItem").value<QQuickItem *>());
    }
    // Light, then dark, then the screen's own scheme. Each pass regrabs the image and measures
    // every text on it.
    for (const ColorScheme scheme : { ColorScheme::Light, ColorScheme::Dark, ScreenAppearance::scheme() }) {
        s.fixture.environment.theme().setColorScheme(scheme);
        s.harness.settle(200);
        const QString path = s.harness.grab(u"settings-advanced-forget-switched"_s);
        const QImage image(path);
        QVERIFY(!image.isNull());
        for (QQuickItem *text : std::as_const(texts)) {
            QVERIFY(text && text->isVisible());
            const double seen = TextContrast::of(image, text);
            // Each text must reach a contrast of at least 3.0 against what the grab shows under
            // it.
            QVERIFY2(seen >= 3.0,
                qPrintable(u"\"%1\" shows at a contrast of %2 in %3"_s.arg(text->property("text").toString())
                               .arg(seen)
                               .arg(path)));
        }
        // The action says it destroys: "Forget" in the theme's red for
        // text, unlike "Cancel".
        const QRgb forget = texts.at(2)->property("color").value<QColor>().rgba();
        QCOMPARE(forget, s.fixture.environment.theme().destructiveText().rgba());
        QVERIFY(forget != texts.at(3)->property("color").value<QColor>().rgba());
    }
    // Closes the confirmation before the Screen is destroyed.
    advanced->setShowForgetConfirmation(false);
    s.harness.settle(200);
}

// With no amp connected, the panel shows the amp display state's name and the connection dot uses
// the theme's off colour.
void TestDesktopViews::panelWithoutATone()
{
    Screen s;
    QVERIFY(s.show(u"FloatingPanelView.qml"_s, QSize(632, 88)));
    QVERIFY(s.shows({ s.fixture.manager->ampDisplayState().name }));
    QQuickItem *dot = s.harness.findItem(u"connectionDot"_s);
    QVERIFY(dot);
    QCOMPARE(dot->property("color").value<QColor>(), s.fixture.environment.theme().statusOff());
    s.harness.grab(u"panel-no-tone"_s);
}

// Once connected, the panel shows the tone's name and letters and the dot uses the on colour. At
// the larger scale it is shown at 752 by 99.
void TestDesktopViews::panelWithATone()
{
    Screen s;
    QVERIFY(s.connect());
    QVERIFY(s.show(u"FloatingPanelView.qml"_s, QSize(632, 88)));
    // The Zozav 40's tone, its flanger off.
    QVERIFY(s.shows({ u"40 Lead"_s, u"N"_s, u"C"_s, u"D"_s, u"A"_s, u"M"_s, u"Y"_s, u"R"_s }));
    QCOMPARE(s.harness.findItem(u"connectionDot"_s)->property("color").value<QColor>(),
        s.fixture.environment.theme().statusOn());
    s.harness.grab(u"panel-tone"_s);
    s.fixture.environment.settings().setFloatingPanelScale(u"larger"_s);
    QVERIFY(s.show(u"FloatingPanelView.qml"_s, QSize(752, 99)));
    s.harness.grab(u"panel-tone-larger"_s);
}

// The vertical panel, at 100 by 422, keeps the letters but drops the tone's name.
void TestDesktopViews::panelVertical()
{
    Screen s;
    QVERIFY(s.connect());
    s.fixture.environment.settings().setFloatingPanelOrientation(u"vertical"_s);
    QVERIFY(s.show(u"FloatingPanelView.qml"_s, QSize(100, 422)));
    QVERIFY(s.shows({ u"N"_s, u"R"_s }));
    QVERIFY(!s.harness.visibleTexts().contains(u"40 Lead"_s));
    s.harness.grab(u"panel-vertical"_s);
}

// The themed background is grabbed under the dracula theme, then again with the opaque background
// turned off.
void TestDesktopViews::panelBackgrounds()
{
    Screen s;
    QVERIFY(s.connect());
    s.fixture.environment.settings().setFloatingPanelThemeBackground(true);
    s.harness.setAppearance(s.fixture.environment.colorScheme(), u"dracula"_s);
    QVERIFY(s.show(u"FloatingPanelView.qml"_s, QSize(632, 88)));
    s.harness.grab(u"panel-themed"_s);
    s.fixture.environment.settings().setFloatingPanelOpaque(false);
    QVERIFY(s.show(u"FloatingPanelView.qml"_s, QSize(632, 88)));
    s.harness.grab(u"panel-translucent"_s);
}

void TestDesktopViews::popoverEmpty()
{
    Screen s;
    // With nothing recorded, the popover shows its empty note at the height it asks for.
    QVERIFY(s.showAtImplicitHeight(u"RecentsPopoverView.qml"_s, 272));
    QVERIFY(s.shows({ u"Recent"_s, u"No recent tones"_s }));
    s.harness.grab(u"popover-empty"_s);
}

// One row is as tall as the empty note: the list still takes its height.
void TestDesktopViews::popoverOneTone()
{
    Screen s;
    s.recents.record(recent(2));
    QQuickItem *view = s.showAtImplicitHeight(u"RecentsPopoverView.qml"_s, 272);
    QVERIFY(view);
    QVERIFY(s.shows({ u"Recent"_s, u"Recent Tone 2"_s }));
    QVERIFY(s.hides(u"No recent tones"_s));
    QQuickItem *list = ViewHarness::findItems(view, "QQuickListView").value(0);
    QQuickItem *row = s.harness.findItem(u"recentRow0"_s);
    QVERIFY(list && row);
    // One recorded tone makes the list exactly one row tall.
    QCOMPARE(list->height(), qreal(RecentsPopover::rowHeight));
    // Maps each item's own rectangle into scene coordinates, so that the row, the list and the
    // view can be compared although they have different parents.
    const auto inScene
        = [](const QQuickItem *item) { return item->mapRectToScene(QRectF(QPointF(), item->size())); };
    QVERIFY(inScene(list).contains(inScene(row)));
    QVERIFY(inScene(view).contains(inScene(list)));
    s.harness.grab(u"popover-one"_s);
}

void TestDesktopViews::popoverFull()
{
    Screen s;
    // Twelve recordings, the first with the overlong name, are more than the list can show at
    // once.
    for (int n = 1; n <= 12; ++n)
        s.recents.record(recent(n));
    QVERIFY(s.showAtImplicitHeight(u"RecentsPopoverView.qml"_s, 272));
    QVERIFY(s.shows({ u"Recent"_s, u"Recent Tone 12"_s }));
    QVERIFY(!s.harness.visibleTexts().contains(u"No recent tones"_s));
    // Eight rows of 40 do not fit in 280: the list scrolls.
    QQuickItem *list = ViewHarness::findItems(s.harness.view(), "QQuickListView").value(0);
    QVERIFY(list);
    // The list is capped at 280 pixels while its content is taller, so it must scroll.
    QCOMPARE(list->height(), 280.0);
    QVERIFY(list->property("contentHeight").toReal() > 280);
    s.harness.grab(u"popover-full"_s);
}

QTEST_MAIN(TestDesktopViews)
#include "tst_desktopviews.moc"
