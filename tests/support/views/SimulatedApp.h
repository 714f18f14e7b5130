// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"
#include "SystemTray.h"
#include "TemporaryHome.h"
#include "ZozavApp.h"
#include "ZozavTonePayload.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class HomeView;
class SimulatedAmp;
class SimulatedCentral;
class ToneShareStandIn;

// A tray icon that records what the application asks of it; its click is
// the test's to give.
class RecordingTrayItem final : public TrayItem
{
public:
    RecordingTrayItem(std::function<void()> activated, std::function<void()> showWindow)
        : m_activated(std::move(activated))
        , m_showWindow(std::move(showWindow))
    {
    }
    void setDimmed(bool dimmed) override { m_dimmed = dimmed; }
    bool isDimmed() const override { return m_dimmed; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() const override { return m_visible; }
    void showMessage(const QString &, const QString &) override { ++m_messages; }

    // The icon is clicked.
    void click() const { m_activated(); }
    // "Show Ampwright" in its menu.
    void chooseShowWindow() const { m_showWindow(); }
    int messages() const { return m_messages; }

private:
    std::function<void()> m_activated;
    std::function<void()> m_showWindow;
    bool m_dimmed = false;
    bool m_visible = false;
    int m_messages = 0;
};

// A desktop with a tray that shows the recording icon.
class RecordingTray final : public SystemTray
{
public:
    bool isAvailable() const override { return true; }
    std::unique_ptr<TrayItem> createItem(
        std::function<void()> activated, std::function<void()> showWindow) override;
    // The icon made last, or null.
    RecordingTrayItem *item() const { return m_item; }

private:
    RecordingTrayItem *m_item = nullptr;
};

// The whole application as its executable runs it with `--simulated-amp`
// (the same ZozavApp, Main.qml and QML modules; one simulated amp of each
// model on the system clock), on a home of its own, against the web
// services' stand-in on loopback.  The sign-in tokens go to the session's
// keyring: run it under `scripts/test`, whose keyring is a throw-away one.
//
//     SimulatedApp sim;
//     QVERIFY(sim.start());
//     QVERIFY(sim.click(u"scanButton"_s));
//     QVERIFY(sim.waitForText(u"Zozav 40"_s));
//     sim.grab(u"scan"_s);   // <build>/tests/journey/screenshots/<test>/scan-{light,dark}.png
//
// The window renders in software; every step waits on what a person would
// see (texts, items, the amp's records), never on fixed delays alone.
class SimulatedApp
{
public:
    struct Options
    {
        // A home made earlier (a second start of the application): its
        // settings, saved tones, caches and keyring entries are kept.  Empty:
        // a fresh home, and the keyring holds nothing of the application.
        QString home;
        // The welcome tips were already seen (they show at a first start).
        bool seenWelcomeTips = false;
        // Services elsewhere (a stand-in kept running by the test): no
        // stand-in of its own is started.
        QUrl userApiBase;
        QUrl contentApiBase;
        // A last change to the application's parts before it is built (a
        // keyring of the test's own, say).
        std::function<void(ZozavApp::Parts &)> adjustParts;
    };
    // A fresh home where the welcome tips were seen: most roads start here.
    static Options afterFirstStart()
    {
        Options options;
        options.seenWelcomeTips = true;
        return options;
    }

    // The simulated Zozav 40, which a scan finds first.
    static constexpr auto zozav40Id = "5C:F2:86:40:00:01";
    static constexpr auto zozav40Name = "Zozav 40";

    SimulatedApp();
    explicit SimulatedApp(Options options);
    ~SimulatedApp();

    SimulatedApp(const SimulatedApp &) = delete;
    SimulatedApp &operator=(const SimulatedApp &) = delete;

    // Whether this process runs in `scripts/test`'s session, with a keyring
    // that may be written to.  Journey tests skip without one rather than
    // touch the user's own keyring.
    static bool hasThrowAwayKeyring();
    // Removes whatever an earlier run left under the application's name in
    // that keyring, as a new user's keyring holds nothing of it; waits until
    // it is done.
    static void clearApplicationKeyring();

    // Shows the main window in the appearance given and waits until it is on
    // screen; false (with a warning) when it cannot be shown.
    bool start(ColorScheme scheme = ColorScheme::Light);

    ZozavApp &app() const { return *m_app; }
    SimulatedCentral &central() const { return *m_central; }
    // The simulated amp of that identifier (the Zozav 40 by default): its
    // tone and what it received.
    SimulatedAmp &amp(const QString &identifier = QLatin1String(zozav40Id)) const;
    // The Zozav 40's effect of that identifier in the tone it holds now;
    // null when the tone has none.
    const ZozavTonePayload::Effect *ampEffect(const QString &dspId) const;
    // A parameter of that effect on the Zozav 40; NaN when it has no such value.
    float ampParameter(const QString &dspId, int index) const;
    // Null when the options named services elsewhere.
    ToneShareStandIn *standIn() const { return m_standIn.get(); }
    TemporaryHome &home() const { return *m_home; }
    QQuickWindow *window() const;
    // The main window's view-model (selected tab, sheets, account).
    HomeView *homeView() const;
    // The tray icon once the main window made it, or null.
    RecordingTrayItem *trayItem() const { return m_tray ? m_tray->item() : nullptr; }

    // --- Looking -------------------------------------------------------------
    // The first item named so in the window (the main window by default),
    // popups included; null when there is none.
    QQuickItem *findItem(const QString &objectName, QQuickWindow *in = nullptr) const;
    // The first item named so below `root` (inside one card, say).
    static QQuickItem *findItemIn(QQuickItem *root, const QString &objectName);
    // Every item named so (the rows of a list share a name).
    QList<QQuickItem *> findItems(const QString &objectName, QQuickWindow *in = nullptr) const;
    // Waits until an item of that name is visible (its whole chain of
    // parents, and not faded out); null after the timeout.
    QQuickItem *waitForItem(
        const QString &objectName, int timeoutMs = 5000, QQuickWindow *in = nullptr) const;
    // Any object of the window's tree (popups and menus are not items).
    QObject *findObject(const QString &objectName, QQuickWindow *in = nullptr) const;
    // The texts a person sees in the window, in tree order.
    QStringList texts(QQuickWindow *in = nullptr) const;
    bool showsText(const QString &text, QQuickWindow *in = nullptr) const;
    bool waitForText(const QString &text, int timeoutMs = 5000, QQuickWindow *in = nullptr) const;
    static bool isShown(const QQuickItem *item);

    // --- Doing -----------------------------------------------------------------
    // Clicks the named item at its centre once it is shown and enabled;
    // false when it never is.
    bool click(const QString &objectName, QQuickWindow *in = nullptr);
    static bool click(QQuickItem *item);
    // Moves the pointer over the item's centre (cards show some buttons only
    // under the pointer).
    static bool hover(QQuickItem *item);
    // A key (with modifiers) to the main window, or the window given.
    void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QQuickWindow *in = nullptr);
    // Types text into whatever has the focus.
    void typeText(const QString &text, QQuickWindow *in = nullptr);
    // Focuses the named text field, selects what it holds and types over it.
    bool typeInto(const QString &objectName, const QString &text, QQuickWindow *in = nullptr);
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
    // Lets bindings, layouts and animations run.
    static void settle(int ms = 150);

    // --- The services ------------------------------------------------------------
    // The tone names the content service gives for the application's last
    // request of that listing and page (its order and search as sent),
    // asked again with a token of the test's own; empty when the
    // application made no such request.
    QStringList serviceListing(int route, int page) const;

    // --- The amp ---------------------------------------------------------------
    // Scans, connects to the Zozav 40 and waits for its tone, through the
    // window (Scan, then the amp found); for steps that start connected.
    bool connectZozav40();
    // The scan's row of the amp of that name, once the scan has found every
    // simulated amp; null when it is not listed.
    QQuickItem *foundAmpRow(const QString &name) const;

    // --- Signing in -------------------------------------------------------------
    // Opens the account menu, presses "Sign In", fills the sheet with the
    // stand-in account's e-mail and password and presses its Sign In button,
    // as a person would; the sheet, still open (null when a step failed).
    // `whileMenuOpen` runs with the account menu open and `beforeSubmit`
    // with the sheet filled in, for checks and pictures; either may stop
    // the sign-in by answering false.
    QObject *submitSignIn(
        const std::function<bool()> &whileMenuOpen = {}, const std::function<bool()> &beforeSubmit = {});
    // The same, then waits until the user is signed in and the sheet gone.
    bool signIn(
        const std::function<bool()> &whileMenuOpen = {}, const std::function<bool()> &beforeSubmit = {});

    // --- Pictures --------------------------------------------------------------
    // Saves the window (the main window by default) as
    // <build>/tests/journey/screenshots/<test function>/<step>-light.png and
    // -dark.png, and puts the appearance back as it was.  Returns the light
    // picture's path; empty (and a test failure) when either cannot be saved.
    QString grab(const QString &step, QQuickWindow *in = nullptr);
    static QString screenshotDirectory();

private:
    QQuickWindow *windowOr(QQuickWindow *in) const { return in ? in : window(); }
    void setColorScheme(ColorScheme scheme);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<Clock> m_serviceClock;
    std::unique_ptr<ToneShareStandIn> m_standIn;
    SimulatedCentral *m_central = nullptr;
    RecordingTray *m_tray = nullptr;
    std::unique_ptr<ZozavApp> m_app;
};
