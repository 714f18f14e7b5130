// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application quit and started again on the same home, each start a
// process of its own (so the quit path really runs and the second start
// finds only what the first one wrote): the saved tone, the session and the
// remembered amp come back; and a session bus without a keyring refuses the
// sign-in in words, keeps no token anywhere in the home and loses nothing.
//
// The test program plays two roles.  Run normally it is the parent: it keeps
// the stand-in services running, makes the home and starts itself again for
// each process of the journey (JourneyProcess), then checks across the
// processes what only it can see: the services' journal, the home's files.
// Started with "--journey-phase <name>" it is one start of the application
// (a phase object below) and reports through QtTest's output and exit code.
#include "AmpToneModel.h"
#include "AppSettings.h"
#include "AppTab.h"
#include "AuthClient.h"
#include "CredentialStore.h"
#include "DesktopIntegration.h"
#include "HomeView.h"
#include "JourneyProcess.h"
#include "KeychainCredentialStore.h"
#include "LogsFolder.h"
#include "SimulatedAmp.h"
#include "SimulatedApp.h"
#include "SimulatedCentral.h"
#include "SystemClock.h"
#include "TemporaryHome.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString ampId = QLatin1String(SimulatedApp::zozav40Id);
const QString delayDspId = u"VintageDelay"_s;
constexpr int delaySlot = 5;
const QString secretService = u"org.freedesktop.secrets"_s;

// ---- One start of the application (the child's side) ------------------------

SimulatedApp::Options optionsFor(const JourneyPhase &phase)
{
    SimulatedApp::Options options;
    options.home = phase.home;
    options.seenWelcomeTips = true;
    options.userApiBase = JourneyPhase::userApiBase();
    options.contentApiBase = JourneyPhase::contentApiBase();
    return options;
}

bool ampDelayIsOn(const SimulatedApp &sim)
{
    const ZozavTonePayload::Effect *delay = sim.ampEffect(delayDspId);
    return delay && delay->active;
}

bool isOpen(QObject *popup)
{
    return popup && popup->property("opened").toBool();
}

// The account menu opened, naming the stand-in's account.
bool accountMenuNamesTheUser(SimulatedApp &sim)
{
    const ToneShareStandIn::Account account;
    if (!sim.click(u"accountButton"_s))
        return false;
    QObject *menu = sim.findObject(u"accountMenu"_s);
    return sim.waitFor([menu] { return isOpen(menu); })
        && sim.waitFor([&] { return sim.showsText(account.fullName) && sim.showsText(account.email); })
        && sim.showsText(u"Log Out"_s);
}

void closeMenu(SimulatedApp &sim, const QString &name)
{
    QObject *menu = sim.findObject(name);
    if (isOpen(menu))
        QMetaObject::invokeMethod(menu, "close");
    sim.waitFor([menu] { return !isOpen(menu); });
}

// The board: the delay's card switched off from its pill, then the save
// shortcut, which keeps the tone under the amp's name.
bool switchTheDelayOffAndSave(SimulatedApp &sim)
{
    QQuickItem *card = sim.waitForItem(u"slotCard%1"_s.arg(delaySlot));
    if (!card || !SimulatedApp::click(SimulatedApp::findItemIn(card, u"onOffPill"_s)))
        return false;
    if (!sim.waitFor([&sim] { return !ampDelayIsOn(sim); }))
        return false;
    UserToneStore *saved = &sim.app().userToneStore();
    const qsizetype before = saved->allTones().size();
    sim.keyClick(Qt::Key_S, Qt::ControlModifier);
    return sim.waitFor([saved, before] { return saved->allTones().size() == before + 1; });
}

// The Tones tab with My Tones chosen; the names on its saved-tone cards.
QStringList myTonesCards(SimulatedApp &sim)
{
    if (!sim.click(u"tabRow1"_s)
        || !sim.waitFor([&sim] { return sim.homeView()->selectedTab() == AppTab::Tones; }))
        return {};
    if (!sim.click(u"sourceSegment2"_s))
        return {};
    TonesStore *store = &sim.app().environment().tonesStore();
    if (!sim.waitFor([store] { return store->source() == ToneSource(ToneSource::MyTones); })
        || !sim.waitForItem(u"userToneName"_s))
        return {};
    QStringList names;
    for (const QQuickItem *label : sim.findItems(u"userToneName"_s)) {
        if (SimulatedApp::isShown(label))
            names.append(label->property("text").toString());
    }
    return names;
}

// The menu bar's title that reads `title`.
QQuickItem *menuBarItem(SimulatedApp &sim, const QString &title)
{
    for (QQuickItem *item : ViewHarness::findItems(sim.window()->contentItem(), "QQuickMenuBarItem")) {
        // As shown: without the "&" that marks its underlined letter.
        if (item->property("text").toString().remove(u'&') == title)
            return item;
    }
    return nullptr;
}

// The event loop of the application, run as main() runs it until the quit
// path ends it; `quit` is posted into it.  The loop's exit code, or -1 when
// it had not ended after 20 s.
int runUntilQuit(const std::function<void()> &quit)
{
    bool timedOut = false;
    QTimer::singleShot(0, qApp, quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    guard.start(20000);
    const int code = QCoreApplication::exec();
    return timedOut ? -1 : code;
}

// What the quit path must leave: the link to the amp closed by the
// application, the manager disconnected.
void verifyTheAmpWasReleased(SimulatedApp &sim, QJsonObject &report)
{
    report.insert(u"linkOpenAfterQuit"_s, sim.central().isConnectionOpen(ampId));
    report.insert(u"centralCalls"_s, QJsonArray::fromStringList(sim.central().calls()));
    QVERIFY2(!sim.central().isConnectionOpen(ampId), "the amp's link is still open after the quit");
    QVERIFY2(sim.central().calls().contains(u"cancel "_s + ampId),
        qPrintable(sim.central().calls().join(u"; "_s)));
    QVERIFY(sim.app().ble().state().connection.isDisconnected());
    QVERIFY2(sim.amp().issues().isEmpty(), qPrintable(sim.amp().issues().join(u"; "_s)));
}

// The first start: the amp connected from a scan, a tone changed and saved,
// a sign-in, and "Quit Ampwright" from the application menu.
class FirstStartPhase : public QObject
{
    Q_OBJECT

public:
    explicit FirstStartPhase(JourneyPhase phase)
        : m_phase(std::move(phase))
    {
    }

private slots:
    void firstStart()
    {
        QJsonObject report;
        SimulatedApp sim(optionsFor(m_phase));
        QVERIFY(sim.start());
        QVERIFY(sim.waitForText(u"No Amp Connected"_s));
        QVERIFY(sim.connectZozav40());
        QVERIFY(sim.waitForText(u"40 Lead"_s));
        QVERIFY(ampDelayIsOn(sim));

        QVERIFY(switchTheDelayOffAndSave(sim));
        const QList<UserTone> saved = sim.app().userToneStore().allTones();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.constFirst().name, u"40 Lead"_s);
        report.insert(u"savedToneId"_s, saved.constFirst().id.toString(QUuid::WithoutBraces));
        sim.grab(u"01-saved-on-the-board"_s);

        AuthClient *auth = &sim.app().auth();
        QTRY_COMPARE(auth->authState().kind(), AuthState::Kind::LoggedOut);
        QObject *sheet = sim.submitSignIn();
        QVERIFY(sheet);
        QVERIFY(sim.waitFor([auth, sheet] { return auth->isLoggedIn() && !isOpen(sheet); }, 10000));
        QVERIFY(sim.waitForText(u"Account"_s));
        QVERIFY(accountMenuNamesTheUser(sim));
        sim.grab(u"02-signed-in"_s);
        closeMenu(sim, u"accountMenu"_s);

        // "Quit Ampwright" from the application menu.
        QQuickItem *menu = menuBarItem(sim, u"Ampwright"_s);
        QVERIFY(menu);
        QVERIFY(SimulatedApp::click(menu));
        QQuickItem *quitItem = sim.waitForItem(u"quitCommand"_s);
        QVERIFY(quitItem);
        QVERIFY(quitItem->property("text").toString().startsWith(u"Quit Ampwright"_s));
        SimulatedApp::settle(400);
        sim.grab(u"03-quit-menu"_s);
        QSignalSpy quitRequested(&sim.app(), &ZozavApp::quitRequested);
        QCOMPARE(runUntilQuit([quitItem] { SimulatedApp::click(quitItem); }), 0);
        QCOMPARE(quitRequested.count(), 1);
        verifyTheAmpWasReleased(sim, report);
        QVERIFY(m_phase.writeReport(report));
    }

private:
    JourneyPhase m_phase;
};

// The second start on the same home: the session, the saved tone and the
// amp come back on their own; the amp is forgotten, found and connected
// again; Ctrl+Q quits.
class SecondStartPhase : public QObject
{
    Q_OBJECT

public:
    explicit SecondStartPhase(JourneyPhase phase)
        : m_phase(std::move(phase))
    {
    }

private slots:
    void secondStart()
    {
        QJsonObject report;
        SimulatedApp sim(optionsFor(m_phase));
        QVERIFY(sim.start());
        ZozavBLEManager *ble = &sim.app().ble();
        AuthClient *auth = &sim.app().auth();

        // The remembered amp reconnects with no scan, and its tone comes up.
        QVERIFY2(sim.waitFor([ble] { return ble->state().amp == AmpViewState::Loaded; }, 15000),
            qPrintable(sim.central().calls().join(u"; "_s)));
        QCOMPARE(ble->state().connection.name(), u"Zozav 40"_s);
        QVERIFY(sim.central().isConnectionOpen(ampId));
        QVERIFY(sim.central().calls().contains(u"connect "_s + ampId));
        for (const QString &call : sim.central().calls())
            QVERIFY2(!call.startsWith(u"scan"_s), qPrintable(call));
        QVERIFY(sim.waitForText(u"40 Lead"_s));
        QVERIFY(sim.waitForItem(u"slotCard0"_s));
        // A new amp's own tone: its delay on, as before any change.
        QVERIFY(ampDelayIsOn(sim));

        // The session from the keyring: signed in, and no sign-in sheet.
        QVERIFY(sim.waitFor([auth] { return auth->isLoggedIn(); }, 10000));
        QVERIFY(!isOpen(sim.findObject(u"loginSheet"_s)));
        QVERIFY(sim.waitForText(u"Account"_s));
        QVERIFY(!sim.showsText(u"Sign in"_s));
        sim.grab(u"01-amp-back-signed-in"_s);
        QVERIFY(accountMenuNamesTheUser(sim));
        sim.grab(u"02-account-menu"_s);
        closeMenu(sim, u"accountMenu"_s);

        // My Tones holds the saved tone; a click sends it, with its delay off.
        const QList<UserTone> saved = sim.app().userToneStore().allTones();
        QCOMPARE(saved.size(), 1);
        report.insert(u"savedToneId"_s, saved.constFirst().id.toString(QUuid::WithoutBraces));
        const QStringList cards = myTonesCards(sim);
        QCOMPARE(cards, QStringList { u"40 Lead"_s });
        sim.grab(u"03-my-tones"_s);
        QVERIFY(SimulatedApp::click(sim.waitForItem(u"userToneName"_s)));
        QVERIFY(sim.waitFor([&sim] { return !ampDelayIsOn(sim); }, 10000));
        QVERIFY(sim.waitFor([ble] { return !ble->ampToneModel()->effectSlots().at(delaySlot).active; }));
        sim.grab(u"04-saved-tone-sent"_s);

        // Forget the amp from the settings' Advanced tab.
        QVERIFY(sim.click(u"settingsButton"_s));
        QQuickWindow *settings = nullptr;
        QVERIFY(sim.waitFor([&] {
            settings = sim.app().desktop().settingsWindow();
            return settings && settings->isExposed();
        }));
        QVERIFY(sim.click(u"advancedTab"_s, settings));
        QVERIFY(sim.waitForText(u"Forget Amp"_s, 5000, settings));
        QVERIFY(sim.showsText(u"Zozav 40"_s, settings));
        sim.grab(u"05-settings-saved-amp"_s, settings);
        QVERIFY(sim.click(u"forgetAmp"_s, settings));
        QVERIFY(sim.waitForItem(u"confirmForget"_s, 5000, settings));
        sim.grab(u"06-forget-confirmation"_s, settings);
        QVERIFY(sim.click(u"confirmForget"_s, settings));
        QVERIFY(sim.waitForText(u"No saved amp"_s, 5000, settings));
        QVERIFY(sim.waitFor([&sim] { return !sim.central().isConnectionOpen(ampId); }));
        QVERIFY(!QSettings().contains(QLatin1String(AppSettings::savedPeripheralUuidKey)));
        settings->close();
        QVERIFY(sim.waitFor([settings] { return !settings->isVisible(); }));

        // The amp tab has no amp; a scan finds it again and connects.
        QVERIFY(sim.click(u"tabRow0"_s));
        QVERIFY(sim.waitForText(u"No Amp Connected"_s));
        sim.grab(u"07-forgotten"_s);
        QVERIFY(sim.connectZozav40());
        QVERIFY(sim.waitForItem(u"slotCard0"_s));
        QCOMPARE(QSettings().value(QLatin1String(AppSettings::savedPeripheralUuidKey)).toString(), ampId);
        sim.grab(u"08-connected-again"_s);

        // Ctrl+Q, the other way out.
        QSignalSpy quitRequested(&sim.app(), &ZozavApp::quitRequested);
        QCOMPARE(runUntilQuit([&sim] { sim.keyClick(Qt::Key_Q, Qt::ControlModifier); }), 0);
        QCOMPARE(quitRequested.count(), 1);
        verifyTheAmpWasReleased(sim, report);
        QVERIFY(m_phase.writeReport(report));
    }

private:
    JourneyPhase m_phase;
};

// A start on a session bus where nothing answers for the Secret Service: a
// tone saved, the sign-in refused in words, nothing lost.
class KeyringUnavailablePhase : public QObject
{
    Q_OBJECT

public:
    explicit KeyringUnavailablePhase(JourneyPhase phase)
        : m_phase(std::move(phase))
    {
    }

private slots:
    void keyringUnavailable()
    {
        // The bus is there, the Secret Service is not, and none can be
        // started on demand.
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QVERIFY2(bus, "no session bus");
        QVERIFY(!bus->isServiceRegistered(secretService).value());
        const QDBusReply<QStringList> activatable = bus->call(u"ListActivatableNames"_s);
        QVERIFY(activatable.isValid());
        QVERIFY2(!activatable.value().contains(secretService), qPrintable(activatable.value().join(u", "_s)));

        QJsonObject report;
        SimulatedApp sim(optionsFor(m_phase));
        QVERIFY(sim.start());
        QVERIFY(sim.connectZozav40());
        QVERIFY(switchTheDelayOffAndSave(sim));

        AuthClient *auth = &sim.app().auth();
        QTRY_COMPARE(auth->authState().kind(), AuthState::Kind::LoggedOut);
        QObject *sheet = sim.submitSignIn();
        QVERIFY(sheet);
        // The sheet says why, in the keyring's words, and stays open.
        QQuickItem *error = sim.waitForItem(u"loginError"_s, 10000);
        QVERIFY(error);
        const QString text = error->property("text").toString();
        report.insert(u"signInError"_s, text);
        QVERIFY2(text.startsWith(u"Keyring error: "_s) && text.size() > 15, qPrintable(text));
        QVERIFY(isOpen(sheet));
        QVERIFY(!auth->isLoggedIn());
        sim.grab(u"01-keyring-error"_s);

        // Cancel: still signed out, the saved tone and the amp as they were.
        auto *content = sheet->property("contentItem").value<QQuickItem *>();
        QVERIFY(SimulatedApp::click(SimulatedApp::findItemIn(content, u"cancelButton"_s)));
        QVERIFY(sim.waitFor([sheet] { return !isOpen(sheet); }));
        QVERIFY(sim.waitForText(u"Sign in"_s));
        QCOMPARE(auth->authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(sim.central().isConnectionOpen(ampId));
        QCOMPARE(myTonesCards(sim), QStringList { u"40 Lead"_s });
        sim.grab(u"02-signed-out-tone-kept"_s);

        QSignalSpy quitRequested(&sim.app(), &ZozavApp::quitRequested);
        QCOMPARE(runUntilQuit([&sim] { sim.keyClick(Qt::Key_Q, Qt::ControlModifier); }), 0);
        QCOMPARE(quitRequested.count(), 1);
        verifyTheAmpWasReleased(sim, report);
        QVERIFY(m_phase.writeReport(report));
    }

private:
    JourneyPhase m_phase;
};

// ---- The parent's side ---------------------------------------------------------

// Every file under `root` that holds one of `secrets` as it was issued, as
// "path: first characters of the secret"; `read` counts the files looked at.
QStringList filesHolding(const QString &root, const QStringList &secrets, int *read = nullptr)
{
    QStringList found;
    int files = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.append(path + u": unreadable"_s);
            continue;
        }
        ++files;
        const QByteArray bytes = file.readAll();
        for (const QString &secret : secrets) {
            if (bytes.contains(secret.toUtf8()))
                found.append(path + u": "_s + secret.left(8) + u"…"_s);
        }
    }
    if (read)
        *read = files;
    return found;
}

// The saved tones in the home's database, read as the next start reads them.
QList<UserTone> savedTonesInTheHome()
{
    UserToneStore store(UserToneStore::defaultDatabasePath());
    if (!store.open())
        return {};
    QList<UserTone> tones = store.allTones();
    store.close();
    return tones;
}

QString rememberedAmp()
{
    return QSettings().value(QLatin1String(AppSettings::savedPeripheralUuidKey)).toString();
}

// A session bus configuration with no service to start on demand, so no
// Secret Service can appear on it (the standard one would start the
// desktop's keyring daemon at the first call).
constexpr auto busWithoutServices
    = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <keep_umask/>\n"
      "  <listen>unix:tmpdir=/tmp</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";

// The diagnostic logs on, so the web requests and the Bluetooth traffic are
// written to the home as well, and searched with the rest of it.
void turnOnTheLogs()
{
    QSettings().setValue(QLatin1String(AppSettings::persistentLoggingEnabledKey), true);
}

// The daily log files the application wrote into the home.
QStringList logFiles()
{
    return QDir(LogsFolder::defaultLogsDirectory()).entryList(QDir::Files);
}

bool journalHas(const ToneShareStandIn &standIn, ToneShareStandIn::Route route)
{
    for (const ToneShareStandIn::JournalEntry &entry : standIn.journal()) {
        if (entry.route == route)
            return true;
    }
    return false;
}

} // namespace

class JourneyRestartTest : public QObject
{
    Q_OBJECT

private:
    SystemClock m_clock;
    std::unique_ptr<ToneShareStandIn> m_standIn;

    JourneyProcess::Outcome runPhase(
        const QString &phase, const TemporaryHome &home, QStringList launcher = {})
    {
        JourneyProcess process(phase, home);
        process.setServices(m_standIn->userBaseUrl(), m_standIn->contentBaseUrl());
        process.setLauncher(std::move(launcher));
        const JourneyProcess::Outcome outcome = process.run();
        qInfo().noquote() << phase << (outcome.passed() ? "passed" : "failed");
        return outcome;
    }

private slots:
    void initTestCase()
    {
        m_standIn = std::make_unique<ToneShareStandIn>(m_clock);
        QVERIFY(m_standIn->start());
    }

    void cleanupTestCase() { m_standIn.reset(); }

    void quitAndStartAgain()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the session is kept in the keyring between the two starts: run this under scripts/test");
        TemporaryHome home;
        QVERIFY(home.isValid());
        // Nothing of an earlier run in the keyring: the session restored
        // below is the one the first start signed in.
        SimulatedApp::clearApplicationKeyring();
        m_standIn->clearJournal();
        turnOnTheLogs();

        const JourneyProcess::Outcome first = runPhase(u"firstStart"_s, home);
        QVERIFY2(first.passed(), qPrintable(first.describe()));
        // Signed in with the password; the tone and the amp are in the home.
        QVERIFY(journalHas(*m_standIn, ToneShareStandIn::Route::SignIn));
        QVERIFY(journalHas(*m_standIn, ToneShareStandIn::Route::OAuthAuthorization));
        const QList<UserTone> saved = savedTonesInTheHome();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.constFirst().id.toString(QUuid::WithoutBraces),
            first.report.value(u"savedToneId"_s).toString());
        QCOMPARE(saved.constFirst().name, u"40 Lead"_s);
        QCOMPARE(saved.constFirst().ampDspId, u"AmericanHighGain"_s);
        const std::optional<ZozavTonePayload> payload = saved.constFirst().payload();
        QVERIFY(payload);
        QCOMPARE(payload->sigpath.at(delaySlot).dspId, delayDspId);
        QVERIFY(!payload->sigpath.at(delaySlot).active);
        QCOMPARE(rememberedAmp(), ampId);

        m_standIn->clearJournal();
        const JourneyProcess::Outcome second = runPhase(u"secondStart"_s, home);
        QVERIFY2(second.passed(), qPrintable(second.describe()));
        // The session came from the keyring: the user was fetched with the
        // stored token, and no password was sent.
        QVERIFY(journalHas(*m_standIn, ToneShareStandIn::Route::UserMe));
        QVERIFY(!journalHas(*m_standIn, ToneShareStandIn::Route::SignIn));
        QVERIFY(!journalHas(*m_standIn, ToneShareStandIn::Route::OAuthAuthorization));
        QCOMPARE(second.report.value(u"savedToneId"_s).toString(),
            saved.constFirst().id.toString(QUuid::WithoutBraces));
        QCOMPARE(savedTonesInTheHome().size(), 1);
        QCOMPARE(rememberedAmp(), ampId);

        // The tokens went to the keyring, never to a file of the home.
        int read = 0;
        QVERIFY(!m_standIn->issuedTokens().isEmpty());
        const QStringList leaks = filesHolding(home.root(), m_standIn->issuedTokens(), &read);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u"\n"_s)));
        QVERIFY(filesHolding(home.root(), { ampId }).size() >= 1);
        QVERIFY2(!logFiles().isEmpty(), "the diagnostic logs were not written");
        QVERIFY(read >= 2 + logFiles().size());

        SimulatedApp::clearApplicationKeyring();
    }

    void keyringUnavailable()
    {
        if (QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty())
            QSKIP("dbus-run-session is not installed");
        TemporaryHome home;
        QVERIFY(home.isValid());
        QTemporaryDir bus;
        QFile config(bus.filePath(u"session-without-services.conf"_s));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(busWithoutServices);
        config.close();
        const QStringList tokensBefore = m_standIn->issuedTokens();
        m_standIn->clearJournal();
        turnOnTheLogs();

        const JourneyProcess::Outcome outcome = runPhase(u"keyringUnavailable"_s, home,
            { u"dbus-run-session"_s, u"--config-file="_s + config.fileName(), u"--"_s });
        QVERIFY2(outcome.passed(), qPrintable(outcome.describe()));
        QVERIFY(outcome.report.value(u"signInError"_s).toString().startsWith(u"Keyring error: "_s));

        // The sign-in got as far as the tokens: they existed, and only the
        // keyring refused them.
        QVERIFY(journalHas(*m_standIn, ToneShareStandIn::Route::OAuthAuthorization));
        const QStringList issued = m_standIn->issuedTokens().mid(tokensBefore.size());
        QVERIFY2(issued.size() >= 3, qPrintable(issued.join(u", "_s)));
        int read = 0;
        const QStringList leaks = filesHolding(home.root(), issued, &read);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u"\n"_s)));
        // The search reads the home's files: it finds what is meant to be
        // there (the remembered amp in the settings).
        QVERIFY(filesHolding(home.root(), { ampId }).size() >= 1);
        QVERIFY2(!logFiles().isEmpty(), "the diagnostic logs were not written");
        QVERIFY(read >= 2 + logFiles().size());

        // Nothing saved is lost.
        const QList<UserTone> saved = savedTonesInTheHome();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.constFirst().name, u"40 Lead"_s);
        QCOMPARE(rememberedAmp(), ampId);
    }
};

int main(int argc, char *argv[])
{
    ZozavApp::setUpIdentity();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (const std::optional<JourneyPhase> phase
        = JourneyPhase::fromArguments(QCoreApplication::arguments())) {
        std::unique_ptr<QObject> test;
        if (phase->name == u"firstStart")
            test = std::make_unique<FirstStartPhase>(*phase);
        else if (phase->name == u"secondStart")
            test = std::make_unique<SecondStartPhase>(*phase);
        else if (phase->name == u"keyringUnavailable")
            test = std::make_unique<KeyringUnavailablePhase>(*phase);
        if (!test) {
            qCritical().noquote() << "no journey phase is called" << phase->name;
            return 2;
        }
        return QTest::qExec(test.get(), phase->testArguments);
    }
    JourneyRestartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journey_restart.moc"
