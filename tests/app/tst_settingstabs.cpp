// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings window's two tabs without a window: the noise gate option
// against a simulated amp, the login item, the pickers, the feedback link,
// clearing the picture caches, the logs folder and "Reset All Settings".
#include "AdvancedSettingsTab.h"
#include "AutostartLoginItem.h"
#include "Beeper.h"
#include "GeneralSettingsTab.h"
#include "ImageMemoryDiskCache.h"
#include "ObservableSettings.h"
#include "SimulatedAmp.h"
#include "SimulatedBodyReader.h"
#include "SimulatedCentral.h"
#include "SimulatedPeripheral.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "UrlOpener.h"
#include "ViewFixture.h"
#include "ZozavSavedAmpStore.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// The address the simulated amp is added and connected under.
const QString ampId = u"C0:FF:EE:00:00:40"_s;
// The settings key holding the noise gate values kept while the gate is disabled; the tests check
// that it disappears once the values go back to the amp.
const QString savedKey = u"disableNoiseGate.savedParams"_s;

// A Zozav 40 whose tone holds its noise gate at (0.7, 0.4, 0.5).
ZozavTonePayload gatedTone()
{
    // Starts from the simulated amp's default tone, treats sigpath slot 0 as the gate, and gives
    // it parameters 0, 1 and 2 as (index, value) pairs.
    ZozavTonePayload tone = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    ZozavTonePayload::Effect &gate = tone.sigpath[0];
    gate.params = { { 0, 0.7f }, { 1, 0.4f }, { 2, 0.5f } };
    return tone;
}

// What reached the amp since the last look, as "<id> <index> <value>".
QStringList parameterSends(SimulatedAmp &amp)
{
    // Only frames with command 0x01 and sub-command 0x04 are read; each body is a short string id,
    // an index byte and a 32-bit float. A field that fails to read shows as "?", 255 or -1.00, and
    // values print with two decimals, so 0.7f reads "0.70".
    QStringList sends;
    for (const SimulatedFrame &frame : amp.received()) {
        if (frame.cmd != 0x01 || frame.sub != 0x04)
            continue;
        SimulatedBodyReader body(frame.body);
        const auto id = body.shortString();
        const auto index = body.byte();
        const auto value = body.float32();
        sends << u"%1 %2 %3"_s.arg(id.value_or(u"?"_s))
                     .arg(index.value_or(255))
                     .arg(double(value.value_or(-1)), 0, 'f', 2);
    }
    // Clearing the records makes the next call report only what was sent after this one.
    amp.clearRecords();
    return sends;
}

// The amp is added with the gated tone before any tab starts, so a connect reads that tone.
struct SettingsFixture : ViewFixture
{
    SimulatedAmp *amp = nullptr;
    // The rig's URL opener, which records what it is asked.
    RecordingUrlOpener &opener = urlOpener;

    // Given lets a test hand in its own services, such as the image warmup, before the rig builds
    // the environment.
    explicit SettingsFixture(const ViewServicesRig::Given &given = {})
        : ViewFixture(given)
    {
        amp = central->addAmp(ampId, u"Zozav 40"_s)->amp();
        amp->setCurrentTone(gatedTone());
    }

    bool connect()
    {
        if (!connectTo(ampId))
            return false;
        // One simulated second covers the connection and the tone read; the records are then
        // cleared so sends() sees only what the test itself causes.
        run(1.0);
        amp->clearRecords();
        return true;
    }
    QStringList sends()
    {
        // Half a simulated second lets queued parameter writes reach the amp before they are read.
        run(0.5);
        return parameterSends(*amp);
    }
};

} // namespace

class TestSettingsTabs : public QObject
{
    Q_OBJECT

private slots:
    void disablingTheNoiseGateKeepsItsValuesAndZeroesTheAmp();
    void theKeptValuesComeBackAfterARestart();
    void nothingKeptNothingSent();
    void withoutANoiseGateNothingIsKept();

    void theLoginItemToggleFollowsTheSeam();
    void aFailedLoginItemChangeFlipsBackOnce();
    void theAutostartEntry();
    void execArgumentQuoting_data();
    void execArgumentQuoting();

    void pickersReadAndWriteTheSettings();
    void versionAndFeedback_data();
    void versionAndFeedback();

    void savedAmpRowFollowsTheStore();
    void clearingShowsProgressThenEmptiesTheFolder();
    void logsFolderOpensOrBeeps();
    void resetLeavesExactlyTheTenDefaults();
};

void TestSettingsTabs::disablingTheNoiseGateKeepsItsValuesAndZeroesTheAmp()
{
    SettingsFixture f;
    QVERIFY(f.connect());
    GeneralSettingsTab general;
    general.start(f.environment);
    QSignalSpy changed(&general, &GeneralSettingsTab::settingsChanged);

    // Disabling keeps all three gate values but zeroes only parameters 0 and 1 on the amp;
    // parameter 2 keeps 0.5, as the tone model shows below.
    general.setDisableNoiseGate(true);
    QVERIFY(general.disableNoiseGate());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(QSettings().value(u"disableNoiseGate"_s).toBool(), true);
    QCOMPARE(f.manager->savedNoiseGateParams(), (QList<float> { 0.7f, 0.4f, 0.5f }));
    QCOMPARE(f.sends(), (QStringList { u"bias.noisegate 0 0.00"_s, u"bias.noisegate 1 0.00"_s }));
    QCOMPARE(f.manager->ampToneModel()->slotAt(0)->params, (QList<float> { 0.f, 0.f, 0.5f }));

    general.setDisableNoiseGate(false);
    // Enabling writes back all three kept values, parameter 2 included, and then drops the kept
    // key.
    QCOMPARE(f.sends(),
        (QStringList { u"bias.noisegate 0 0.70"_s, u"bias.noisegate 1 0.40"_s, u"bias.noisegate 2 0.50"_s }));
    QVERIFY(!QSettings().contains(savedKey));
    QCOMPARE(f.manager->ampToneModel()->slotAt(0)->params, (QList<float> { 0.7f, 0.4f, 0.5f }));

    // The same value again is no change.
    general.setDisableNoiseGate(false);
    QVERIFY(f.sends().isEmpty());
}

void TestSettingsTabs::theKeptValuesComeBackAfterARestart()
{
    SettingsFixture f;
    QVERIFY(f.connect());
    {
        GeneralSettingsTab general;
        general.start(f.environment);
        general.setDisableNoiseGate(true);
    }
    f.run(0.5);

    // The next run: a new manager, settings object and tab over the same
    // settings file, and the amp still holding the gate at zero.
    ManualClock clock;
    auto simulated = std::make_unique<SimulatedCentral>(clock);
    SimulatedAmp *amp = simulated->addAmp(ampId, u"Zozav 40"_s)->amp();
    ZozavTonePayload zeroed = gatedTone();
    // The amp already holds the gate at zero, so any 0.70 or 0.40 sent later can only come from
    // the settings file.
    zeroed.sigpath[0].params = { { 0, 0.f }, { 1, 0.f }, { 2, 0.5f } };
    amp->setCurrentTone(zeroed);
    MemorySavedAmpStore savedAmps;
    QSettings store;
    ZozavBLEManager manager(std::move(simulated), clock, savedAmps, store);
    ObservableSettings settings(store);
    // The new settings object reads the disabled flag left by the first run.
    QVERIFY(settings.disableNoiseGate());
    ViewServicesRig rig(clock, store);
    ViewEnvironment environment(rig.services(manager, clock, settings));
    manager.startScanning();
    // 0.05 s lets the scan find the amp, then 2 s lets it connect and load its tone.
    clock.advance(0.05);
    manager.connect(manager.discoveredDevices().constFirst());
    clock.advance(2.0);
    QVERIFY(manager.ampToneModel()->isToneLoaded());
    amp->clearRecords();

    GeneralSettingsTab general;
    general.start(environment);
    // Enabling in the new run restores the kept values and clears the key, just as within a single
    // run.
    general.setDisableNoiseGate(false);
    clock.advance(0.5);
    QCOMPARE(parameterSends(*amp),
        (QStringList { u"bias.noisegate 0 0.70"_s, u"bias.noisegate 1 0.40"_s, u"bias.noisegate 2 0.50"_s }));
    QVERIFY(!QSettings().contains(savedKey));
}

void TestSettingsTabs::nothingKeptNothingSent()
{
    SettingsFixture f;
    f.userSettings.setDisableNoiseGate(true);
    QVERIFY(f.connect());
    // The flag is on but nothing is kept, so enabling has nothing to send.
    QSettings().remove(savedKey);
    GeneralSettingsTab general;
    general.start(f.environment);
    general.setDisableNoiseGate(false);
    QVERIFY(f.sends().isEmpty());
    QVERIFY(!QSettings().contains(savedKey));
}

void TestSettingsTabs::withoutANoiseGateNothingIsKept()
{
    SettingsFixture f;
    // A stale two-value list is stored first; disabling with no gate to read removes it rather
    // than keeping it.
    QSettings().setValue(savedKey, QVariantList { 0.1, 0.2 });
    GeneralSettingsTab general;
    general.start(f.environment);
    // No tone read yet: the live chain is empty.
    general.setDisableNoiseGate(true);
    QVERIFY(!QSettings().contains(savedKey));
    QCOMPARE(f.manager->savedNoiseGateParams(), std::nullopt);
}

void TestSettingsTabs::theLoginItemToggleFollowsTheSeam()
{
    SettingsFixture f;
    // The tab takes its state from the login item on start, not from a stored setting.
    f.loginItem.enabled = true;
    GeneralSettingsTab general;
    general.start(f.environment);
    QVERIFY(general.launchAtLogin());
    general.setLaunchAtLogin(false);
    QVERIFY(!general.launchAtLogin());
    QVERIFY(!f.loginItem.enabled);
    // Exactly one request, for off, reached the login item.
    QCOMPARE(f.loginItem.requests, QList<bool> { false });
}

void TestSettingsTabs::aFailedLoginItemChangeFlipsBackOnce()
{
    SettingsFixture f;
    // The login item refuses every change: the tab makes the request once and then reads the state
    // back as off.
    f.loginItem.fails = true;
    GeneralSettingsTab general;
    general.start(f.environment);
    QSignalSpy toggled(&general, &GeneralSettingsTab::launchAtLoginChanged);
    QVERIFY(!general.launchAtLogin());
    general.setLaunchAtLogin(true);
    QVERIFY(!general.launchAtLogin());
    QCOMPARE(f.loginItem.requests, QList<bool> { true });
    // On, then back off: the switch shows the state in force.
    QCOMPARE(toggled.count(), 2);
}

void TestSettingsTabs::theAutostartEntry()
{
    QTemporaryDir home;
    // A fresh home has no autostart folder.
    AutostartLoginItem item(
        u"app.ampwright.Ampwright"_s, home.path() + u"/config"_s, u"/opt/Amp 100%/ampwright"_s);
    QVERIFY(!item.isEnabled());
    QVERIFY(item.setEnabled(true));
    QVERIFY(item.isEnabled());
    QCOMPARE(item.entryPath(), home.path() + u"/config/autostart/app.ampwright.Ampwright.desktop"_s);
    QFile written(item.entryPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    written.close();
    // The executable path has a space and a percent sign; it is written quoted in the Exec line
    // with the percent sign doubled.
    for (const QByteArray &line : { QByteArray("[Desktop Entry]"), QByteArray("Type=Application"),
             QByteArray("Name=Ampwright"), QByteArray("Exec=\"/opt/Amp 100%%/ampwright\""),
             QByteArray("Icon=app.ampwright.Ampwright"), QByteArray("Categories=AudioVideo;Audio;") })
        QVERIFY2(text.split('\n').contains(line), line.constData());

    // An entry hidden by the desktop counts as off.
    QVERIFY(written.open(QIODevice::Append));
    // The file still exists, yet the Hidden key makes isEnabled false.
    written.write("Hidden=true\n");
    written.close();
    QVERIFY(!item.isEnabled());

    // Disabling removes the entry, and disabling again with no entry still reports success.
    QVERIFY(item.setEnabled(false));
    QVERIFY(!QFile::exists(item.entryPath()));
    QVERIFY(item.setEnabled(false));

    // A configuration "folder" that is a file cannot take the entry.
    QFile blocker(home.path() + u"/blocked"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The configuration path is a plain file, so the autostart folder under it cannot be made and
    // setEnabled returns false.
    AutostartLoginItem blocked(u"app.ampwright.Ampwright"_s, blocker.fileName(), u"/usr/bin/ampwright"_s);
    QVERIFY(!blocked.setEnabled(true));
    QVERIFY(!blocked.isEnabled());
}

void TestSettingsTabs::execArgumentQuoting_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/usr/bin/ampwright"_s << u"\"/usr/bin/ampwright\""_s;
    QTest::newRow("space") << u"/opt/my amp/ampwright"_s << u"\"/opt/my amp/ampwright\""_s;
    // A percent sign is doubled to %%; plain paths and spaces are only wrapped in double quotes.
    QTest::newRow("percent") << u"/opt/100%/ampwright"_s << u"\"/opt/100%%/ampwright\""_s;
    // Quoting escapes " ` $ \ with a backslash; the string value then
    // doubles every backslash.
    QTest::newRow("double quote") << u"/opt/\"x\"/a"_s << u"\"/opt/\\\\\"x\\\\\"/a\""_s;
    QTest::newRow("dollar and backtick") << u"/opt/$x`/a"_s << u"\"/opt/\\\\$x\\\\`/a\""_s;
    // One backslash becomes two through quoting, and each of those is doubled again, four in all.
    QTest::newRow("backslash") << u"/opt/a\\b"_s << u"\"/opt/a\\\\\\\\b\""_s;
}

void TestSettingsTabs::execArgumentQuoting()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(AutostartLoginItem::quotedExecArgument(argument), expected);
}

void TestSettingsTabs::pickersReadAndWriteTheSettings()
{
    SettingsFixture f;
    GeneralSettingsTab general;
    general.start(f.environment);
    // Nine themes: index 2 shows as "Tokyo Night" and is stored as "tokyoNight".
    QCOMPARE(general.colorThemeNames().size(), 9);
    QCOMPARE(general.colorThemeNames().at(2), u"Tokyo Night"_s);
    // Nothing stored is the default theme; a text that names no theme
    // selects no row (the views show the default theme).
    QCOMPARE(general.colorThemeIndex(), 0);
    f.userSettings.setColorPalette(u"solarised"_s);
    QCOMPARE(general.colorThemeIndex(), -1);
    f.userSettings.setColorPalette(u"tokyoNight"_s);
    QCOMPARE(general.colorThemeIndex(), 2);
    // Index 8 stores "kanagawa"; index 9 is past the nine rows and leaves the stored value alone.
    general.setColorThemeIndex(8);
    QCOMPARE(f.userSettings.colorPalette(), u"kanagawa"_s);
    general.setColorThemeIndex(9);
    QCOMPARE(f.userSettings.colorPalette(), u"kanagawa"_s);

    QCOMPARE(general.thumbnailIndex(), 0);
    general.setThumbnailIndex(1);
    QVERIFY(f.userSettings.preferCategoryIcons());

    QCOMPARE(general.orientationIndex(), 0);
    general.setOrientationIndex(1);
    QCOMPARE(f.userSettings.floatingPanelOrientation(), u"vertical"_s);
    // Stored text matches rows case by case, so "Vertical" selects no row.
    f.userSettings.setFloatingPanelOrientation(u"Vertical"_s);
    QCOMPARE(general.orientationIndex(), -1);

    QCOMPARE(general.sizeIndex(), 0);
    // Index 1 of the size picker stores "larger".
    general.setSizeIndex(1);
    QCOMPARE(f.userSettings.floatingPanelScale(), u"larger"_s);

    // The theme background greys out with a translucent panel and keeps its value.
    f.userSettings.setFloatingPanelThemeBackground(true);
    QVERIFY(general.themeBackgroundEnabled());
    f.userSettings.setFloatingPanelOpaque(false);
    QVERIFY(!general.themeBackgroundEnabled());
    QVERIFY(f.userSettings.floatingPanelThemeBackground());
    QVERIFY(!general.showsAutomaticChecks());
}

void TestSettingsTabs::versionAndFeedback_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    // The subject names the version, as v1.2.0, with spaces encoded as %20; an empty address or
    // one containing a space gives an invalid URL, compared here as an empty string.
    QTest::newRow("address") << u"help@ampwright.app"_s << u"1.2.0"_s
                             << u"mailto:help@ampwright.app?subject=Ampwright%20v1.2.0%20Feedback"_s;
    QTest::newRow("no address") << QString() << u"1.2.0"_s << QString();
    QTest::newRow("not an address") << u"help@amp wright"_s << u"1.2.0"_s << QString();
}

void TestSettingsTabs::versionAndFeedback()
{
    QFETCH(QString, address);
    QFETCH(QString, version);
    QFETCH(QString, expected);
    const QUrl url = GeneralSettingsTab::feedbackUrl(address, version);
    QCOMPARE(url.isValid() ? url.toString(QUrl::FullyEncoded) : QString(), expected);
    // The build number goes in parentheses, or an em dash when it is empty.
    QCOMPARE(GeneralSettingsTab::versionText(u"1.2.0"_s, u"42"_s), u"v1.2.0 (42)"_s);
    QCOMPARE(GeneralSettingsTab::versionText(u"1.2.0"_s, QString()), u"v1.2.0 (—)"_s);

    SettingsFixture f;
    GeneralSettingsTab general;
    general.start(f.environment);
    // Checked only where the environment provides an address; opening goes through the rig's
    // opener once, as a mailto URL.
    if (general.hasFeedbackLink()) {
        general.openFeedback();
        QCOMPARE(f.opener.opened.size(), 1);
        QCOMPARE(f.opener.opened.constFirst().scheme(), u"mailto"_s);
    }
}

void TestSettingsTabs::savedAmpRowFollowsTheStore()
{
    // Built by hand with the settings-backed saved amp store, so forgetting can be checked in the
    // settings file itself.
    TestSettings settings;
    ManualClock clock;
    auto simulated = std::make_unique<SimulatedCentral>(clock);
    simulated->addAmp(ampId, u"Zozav 40"_s);
    QSettings store;
    ZozavSavedAmpStore savedAmps(store);
    ZozavBLEManager manager(std::move(simulated), clock, savedAmps, store);
    ObservableSettings observed(store);
    ViewServicesRig rig(clock, store);
    ViewEnvironment environment(rig.services(manager, clock, observed));
    AdvancedSettingsTab advanced;
    advanced.start(environment);
    // Nothing is remembered before the first connection.
    QVERIFY(!advanced.hasSavedAmp());

    // Connecting remembers the amp: the row follows the manager's state.
    manager.startScanning();
    clock.advance(0.05);
    manager.connect(manager.discoveredDevices().constFirst());
    clock.advance(2.0);
    QVERIFY(advanced.hasSavedAmp());
    QCOMPARE(advanced.savedAmpName(), u"Zozav 40"_s);
    QCOMPARE(advanced.forgetTitle(), u"Forget Zozav 40?"_s);

    // A request only shows the confirmation; dismissing it leaves the amp connected and
    // remembered.
    advanced.requestForget();
    QVERIFY(advanced.showForgetConfirmation());
    advanced.setShowForgetConfirmation(false);
    QVERIFY(manager.state().connection.isConnected());
    QVERIFY(advanced.hasSavedAmp());

    advanced.requestForget();
    // Confirming disconnects, then drops the saved amp and its stored name.
    advanced.forgetSavedAmp();
    QVERIFY(!advanced.showForgetConfirmation());
    QVERIFY(!manager.state().connection.isConnected());
    QVERIFY(!advanced.hasSavedAmp());
    QVERIFY(!QSettings().contains(u"ZozavSavedPeripheralName"_s));
}

void TestSettingsTabs::clearingShowsProgressThenEmptiesTheFolder()
{
    // The picture caches of the test's own, given to the environment.
    QTemporaryDir pictures;
    const QString folder = pictures.path();
    QNetworkAccessManager network;
    ManualClock clock;
    // The warmup keeps its pictures in the temporary folder, so the clearing can be checked on
    // disk.
    TonePageImageWarmup warmup(network, clock, ArtworkAddressRule(), folder);
    TonePageLoadCoordinator pages(warmup);
    ViewServicesRig::Given given;
    given.imageWarmup = &warmup;
    given.pageLoadCoordinator = &pages;
    SettingsFixture f(given);
    for (const QString &name : { u"a.png"_s, u"b.jpg"_s }) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }

    AdvancedSettingsTab advanced;
    advanced.start(f.environment);
    QSignalSpy clearing(&advanced, &AdvancedSettingsTab::clearingChanged);
    QCOMPARE(advanced.clearButtonText(), u"Clear Tone Caches"_s);
    // The workers are held until both presses are made, so the clearing is
    // still under way when they return, however fast the files go.
    QSemaphore workersHeld;
    QThreadPool &pool = *QThreadPool::globalInstance();
    // The caches' own start-up work (their folders) is done first.
    pool.waitForDone();
    // One blocking task per pool thread fills the pool, so the clearing work queues behind them
    // and cannot finish early.
    const int workers = pool.maxThreadCount();
    for (int i = 0; i < workers; ++i)
        pool.start([&workersHeld] { workersHeld.acquire(); });
    // The tab switches to clearing, and to its button text, at once, before any file goes.
    advanced.clearToneCaches();
    QVERIFY(advanced.isClearing());
    QCOMPARE(advanced.clearButtonText(), u"Clearing…"_s);
    // A second press while it runs starts nothing.
    advanced.clearToneCaches();
    // Releasing every held worker lets the queued clearing run.
    workersHeld.release(workers);
    QTRY_VERIFY(!advanced.isClearing());
    // Two changes, on then off: the second press added none.
    QCOMPARE(clearing.count(), 2);
    QCOMPARE(advanced.clearButtonText(), u"Clear Tone Caches"_s);
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());

    // A tab closed while the clearing runs is left alone.
    QFile again(QDir(folder).filePath(u"c.png"_s));
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.close();
    auto closing = std::make_unique<AdvancedSettingsTab>();
    closing->start(f.environment);
    closing->clearToneCaches();
    closing.reset();
    QTRY_VERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void TestSettingsTabs::logsFolderOpensOrBeeps()
{
    SettingsFixture f;
    QTemporaryDir home;
    AdvancedSettingsTab advanced;
    advanced.start(f.environment);
    const QString folder = home.path() + u"/Ampwright/Logs"_s;
    // The folder does not exist yet; opening creates it and hands its local URL to the opener
    // without a beep.
    advanced.setLogsFolderForTesting(folder);
    advanced.openLogsFolder();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(f.opener.opened, QList<QUrl> { QUrl::fromLocalFile(folder) });
    QCOMPARE(f.beeper.beeps, 0);

    // A file where the folder should be: a beep, nothing opened.
    QFile blocker(home.path() + u"/file"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path under a plain file cannot be made: the tab beeps and opens nothing, so the opener's
    // count stays at one.
    advanced.setLogsFolderForTesting(blocker.fileName() + u"/Logs"_s);
    advanced.openLogsFolder();
    QCOMPARE(f.beeper.beeps, 1);
    QCOMPARE(f.opener.opened.size(), 1);
}

void TestSettingsTabs::resetLeavesExactlyTheTenDefaults()
{
    SettingsFixture f;
    QSettings stored;
    // Ten stored values, among them the saved amp, the kept gate values and the account keys;
    // reload makes the settings object see them.
    stored.setValue(u"colorPalette"_s, u"nord"_s);
    stored.setValue(u"hideDockIcon"_s, true);
    stored.setValue(u"floatingPanelOrientation"_s, u"vertical"_s);
    stored.setValue(u"hasSeenWelcomeTips"_s, true);
    stored.setValue(u"hasSeenMenuBarOnboarding"_s, true);
    stored.setValue(u"ZozavSavedPeripheralUUID"_s, u"C0:FF:EE:00:00:40"_s);
    stored.setValue(u"ZozavSavedPeripheralName"_s, u"Zozav 40"_s);
    stored.setValue(savedKey, QVariantList { 0.7, 0.4 });
    stored.setValue(u"last_email"_s, u"someone@example.com"_s);
    stored.setValue(u"userDidLogOut"_s, true);
    stored.sync();
    f.userSettings.reload();

    AdvancedSettingsTab advanced;
    advanced.start(f.environment);
    QVERIFY(advanced.hasSavedAmp());
    // hideDockIcon changes from true, while floatingPanelScale was never stored, yet both are
    // signalled once.
    QSignalSpy hide(&f.userSettings, &ObservableSettings::hideDockIconChanged);
    QSignalSpy scale(&f.userSettings, &ObservableSettings::floatingPanelScaleChanged);
    advanced.resetAllSettings();
    QVERIFY(!advanced.hasSavedAmp());
    // Every setting is told, changed or not.
    QCOMPARE(hide.count(), 1);
    QCOMPARE(scale.count(), 1);
    QCOMPARE(f.userSettings.colorPalette(), u"default"_s);
    QVERIFY(!f.userSettings.hideDockIcon());

    QSettings after;
    // Without fallbacks only this application's own settings are listed.
    after.setFallbacksEnabled(false);
    QStringList keys = after.allKeys();
    keys.sort();
    QCOMPARE(keys,
        (QStringList { u"SUEnableAutomaticChecks"_s, u"colorPalette"_s, u"disableNoiseGate"_s,
            u"floatingPanelOpaque"_s, u"floatingPanelOrientation"_s, u"floatingPanelScale"_s,
            u"floatingPanelThemeBackground"_s, u"hideDockIcon"_s, u"persistentLoggingEnabled"_s,
            u"preferCategoryIcons"_s }));
    const QVariantMap defaults { { u"colorPalette"_s, u"default"_s }, { u"preferCategoryIcons"_s, false },
        { u"floatingPanelOpaque"_s, true }, { u"floatingPanelThemeBackground"_s, false },
        { u"floatingPanelOrientation"_s, u"horizontal"_s }, { u"floatingPanelScale"_s, u"default"_s },
        { u"hideDockIcon"_s, false }, { u"disableNoiseGate"_s, false },
        { u"SUEnableAutomaticChecks"_s, true }, { u"persistentLoggingEnabled"_s, false } };
    // Compared as strings so that a bool default matches a value that reads back as text.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        QCOMPARE(after.value(it.key()).toString(), it.value().toString());
}

QTEST_MAIN(TestSettingsTabs)
#include "tst_settingstabs.moc"
