// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The observable settings object: it reads the application's settings,
// writes through to them, and tells of real changes only.
#include "AppSettings.h"
#include "ObservableSettings.h"
#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Each case builds its TestSettings before any QSettings, and the assertions take the store as
// empty at that point; freshSettingsReadEveryDefaultAndWriteNothing checks this with
// allKeys().isEmpty().
class TestObservableSettings : public QObject
{
    Q_OBJECT

private slots:
    void readsDefaultsWhenNothingIsStored();
    void readsWhatIsStored();
    void writesThroughAndNotifiesOnlyRealChanges();
    void reloadTellsWhatChangedElsewhere();
    void freshSettingsReadEveryDefaultAndWriteNothing();
    void valuesAreReadByTypeAfterARestart_data();
    void valuesAreReadByTypeAfterARestart();
    void everySettingWritesUnderItsKey_data();
    void everySettingWritesUnderItsKey();
};

void TestObservableSettings::readsDefaultsWhenNothingIsStored()
{
    TestSettings settings;
    QSettings backing;
    // Built on an empty store, so every getter returns its default: an empty palette and false for
    // both Booleans.
    const ObservableSettings observed(backing);
    QCOMPARE(observed.colorPalette(), QString());
    QCOMPARE(observed.disableNoiseGate(), false);
    QCOMPARE(observed.preferCategoryIcons(), false);
}

void TestObservableSettings::readsWhatIsStored()
{
    TestSettings settings;
    QSettings stored;
    stored.setValue(u"colorPalette"_s, u"nord"_s);
    stored.setValue(u"disableNoiseGate"_s, true);
    // Stored as the text "true" rather than a bool, yet it must read as true, so the getter
    // accepts Boolean text.
    stored.setValue(u"preferCategoryIcons"_s, u"true"_s);
    QSettings backing;
    // The values are written through a separate QSettings before the observer exists, so its
    // constructor's read must pick them up.
    const ObservableSettings observed(backing);
    QCOMPARE(observed.colorPalette(), u"nord"_s);
    QCOMPARE(observed.disableNoiseGate(), true);
    QCOMPARE(observed.preferCategoryIcons(), true);
}

void TestObservableSettings::writesThroughAndNotifiesOnlyRealChanges()
{
    TestSettings settings;
    QSettings backing;
    ObservableSettings observed(backing);
    QSignalSpy palette(&observed, &ObservableSettings::colorPaletteChanged);
    QSignalSpy noiseGate(&observed, &ObservableSettings::disableNoiseGateChanged);
    QSignalSpy icons(&observed, &ObservableSettings::preferCategoryIconsChanged);

    observed.setColorPalette(u"dracula"_s);
    // Setting the same value twice must signal once: the setter compares with the current value
    // before it writes and emits.
    observed.setColorPalette(u"dracula"_s);
    observed.setDisableNoiseGate(true);
    observed.setDisableNoiseGate(true);
    // false is already the default, so this call signals nothing (icons stays 0) and writes no
    // key.
    observed.setPreferCategoryIcons(false);
    QCOMPARE(palette.count(), 1);
    QCOMPARE(noiseGate.count(), 1);
    QCOMPARE(icons.count(), 0);

    // What the Bluetooth manager and other readers of QSettings see.
    QCOMPARE(AppSettings::colorPalette(QSettings()), u"dracula"_s);
    QCOMPARE(AppSettings::disableNoiseGate(QSettings()), true);
    // An unchanged value is not written, so the key stays absent rather than holding false.
    QVERIFY(!QSettings().contains(u"preferCategoryIcons"_s));
}

void TestObservableSettings::reloadTellsWhatChangedElsewhere()
{
    TestSettings settings;
    QSettings backing;
    ObservableSettings observed(backing);
    QSignalSpy palette(&observed, &ObservableSettings::colorPaletteChanged);
    QSignalSpy icons(&observed, &ObservableSettings::preferCategoryIconsChanged);
    // Written behind the observer's back, through a fresh QSettings; only reload() notices it.
    QSettings().setValue(u"preferCategoryIcons"_s, true);
    observed.reload();
    QCOMPARE(observed.preferCategoryIcons(), true);
    QCOMPARE(icons.count(), 1);
    QCOMPARE(palette.count(), 0);
    // Nothing changed since the last reload, so no second signal.
    observed.reload();
    QCOMPARE(icons.count(), 1);
    // "Reset All Settings" removes every key: back to the defaults.
    settings.clear();
    // After clear() every key is gone, so reload reads the default false, a real change from true,
    // and the count reaches 2.
    observed.reload();
    QCOMPARE(observed.preferCategoryIcons(), false);
    QCOMPARE(icons.count(), 2);
}

void TestObservableSettings::freshSettingsReadEveryDefaultAndWriteNothing()
{
    TestSettings settings;
    QSettings backing;
    const ObservableSettings observed(backing);
    QCOMPARE(observed.colorPalette(), QString());
    QCOMPARE(observed.preferCategoryIcons(), false);
    // The one Boolean here whose default is true; the garbled-value rows below rely on that.
    QCOMPARE(observed.floatingPanelOpaque(), true);
    QCOMPARE(observed.floatingPanelThemeBackground(), false);
    QCOMPARE(observed.floatingPanelOrientation(), u"horizontal"_s);
    QCOMPARE(observed.floatingPanelScale(), u"default"_s);
    QCOMPARE(observed.hideDockIcon(), false);
    QCOMPARE(observed.disableNoiseGate(), false);
    QCOMPARE(observed.persistentLoggingEnabled(), false);
    QCOMPARE(observed.hasSeenWelcomeTips(), false);
    QCOMPARE(observed.hasSeenMenuBarOnboarding(), false);
    // The free AppSettings reader must agree with the observer on this default.
    QCOMPARE(AppSettings::persistentLoggingEnabled(QSettings()), false);
    // No default is written.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void TestObservableSettings::valuesAreReadByTypeAfterARestart_data()
{
    // line is the raw entry written into the settings file, property a Qt property name, and
    // expected the QVariant that property must return.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    // What the settings file holds after a restart: Booleans as text.
    QTest::newRow("false as text") << "floatingPanelOpaque=false"_ba
                                   << "floatingPanelOpaque"_ba << QVariant(false);
    QTest::newRow("true as text") << "hideDockIcon=true"_ba
                                  << "hideDockIcon"_ba << QVariant(true);
    // "0" and "1" count as Boolean text alongside "false" and "true".
    QTest::newRow("zero as text") << "hasSeenWelcomeTips=0"_ba
                                  << "hasSeenWelcomeTips"_ba << QVariant(false);
    QTest::newRow("one as text") << "persistentLoggingEnabled=1"_ba
                                 << "persistentLoggingEnabled"_ba << QVariant(true);
    // A value of the wrong shape reads as the default, not as "true".
    QTest::newRow("garbled Boolean") << "floatingPanelOpaque=maybe"_ba
                                     << "floatingPanelOpaque"_ba << QVariant(true);
    // A garbled value falls back to the key's own default: false here and true for
    // floatingPanelOpaque above, so the fallback is not a fixed value.
    QTest::newRow("garbled false default") << "hasSeenMenuBarOnboarding=yes please"_ba
                                           << "hasSeenMenuBarOnboarding"_ba << QVariant(false);
    // A plain text value is read as it stands.
    QTest::newRow("text") << "floatingPanelOrientation=vertical"_ba
                          << "floatingPanelOrientation"_ba << QVariant(u"vertical"_s);
    // A list where a text belongs.
    QTest::newRow("list for a text") << "floatingPanelScale=larger, default"_ba
                                     << "floatingPanelScale"_ba << QVariant(u"default"_s);
}

void TestObservableSettings::valuesAreReadByTypeAfterARestart()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    TestSettings settings;
    // Taken while TestSettings is alive, so the file written below is the one every QSettings in
    // this case opens.
    const QString path = QSettings().fileName();
    // The directory may not exist yet on a fresh store.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // Scoped so the QFile closes and flushes before QSettings opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A "[General]" group holding one key=value line; the value reaches the reader as text,
        // not as a typed value.
        file.write("[General]\n" + line + "\n");
    }
    QSettings backing;
    const ObservableSettings observed(backing);
    // Read through the meta-object, so the row can name any property by string.
    QCOMPARE(observed.property(property.constData()), expected);
}

void TestObservableSettings::everySettingWritesUnderItsKey_data()
{
    QTest::addColumn<QByteArray>("property");
    // The expected QSettings key, kept apart from the property name so a property stored under a
    // different key would fail.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // Each value differs from the property's default: opaque false against true, orientation
    // "vertical" against "horizontal", scale "larger" against "default". Otherwise the first set
    // would not signal and the reset would change nothing.
    QTest::newRow("opaque") << "floatingPanelOpaque"_ba << u"floatingPanelOpaque"_s << QVariant(false);
    QTest::newRow("theme background")
        << "floatingPanelThemeBackground"_ba << u"floatingPanelThemeBackground"_s << QVariant(true);
    QTest::newRow("orientation") << "floatingPanelOrientation"_ba << u"floatingPanelOrientation"_s
                                 << QVariant(u"vertical"_s);
    QTest::newRow("scale") << "floatingPanelScale"_ba << u"floatingPanelScale"_s << QVariant(u"larger"_s);
    QTest::newRow("tray icon") << "hideDockIcon"_ba << u"hideDockIcon"_s << QVariant(true);
    QTest::newRow("logs") << "persistentLoggingEnabled"_ba << u"persistentLoggingEnabled"_s << QVariant(true);
    QTest::newRow("welcome") << "hasSeenWelcomeTips"_ba << u"hasSeenWelcomeTips"_s << QVariant(true);
    QTest::newRow("hint") << "hasSeenMenuBarOnboarding"_ba << u"hasSeenMenuBarOnboarding"_s << QVariant(true);
}

void TestObservableSettings::everySettingWritesUnderItsKey()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    TestSettings settings;
    QSettings backing;
    ObservableSettings observed(backing);
    // Found by name so that notifySignal() yields the matching Changed signal, whichever row runs.
    const QMetaProperty meta
        = observed.metaObject()->property(observed.metaObject()->indexOfProperty(property.constData()));
    QSignalSpy changed(&observed, meta.notifySignal());
    QVERIFY(observed.setProperty(property.constData(), value));
    // The repeat set still returns true, but signals nothing, so the spy counts 1.
    QVERIFY(observed.setProperty(property.constData(), value));
    QCOMPARE(changed.count(), 1);
    // Read back through a fresh QSettings under the key itself.
    QCOMPARE(QSettings().value(key), value);
    // Another reader sees it after a reload; a reset brings the default back.
    ObservableSettings other(backing);
    // A second observer on the same backing reads the value when it is constructed.
    QCOMPARE(other.property(property.constData()), value);
    settings.clear();
    // clear() removed the key, so reload restores the default and signals a second time.
    observed.reload();
    QCOMPARE(changed.count(), 2);
    // The default differs from the row's value by choice of the data, so this proves the reset
    // took effect.
    QVERIFY(observed.property(property.constData()) != value);
}

// No GUI application is needed; QSignalSpy and the settings work under a core application.
QTEST_GUILESS_MAIN(TestObservableSettings)
#include "tst_observablesettings.moc"
