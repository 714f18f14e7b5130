// The observable settings object: it reads the application's settings,
// writes through to them, and tells of real changes only.
#include "AppSettings.h"
#include "ObservableSettings.h"
#include "TestSettings.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestObservableSettings : public QObject
{
    Q_OBJECT

private slots:
    void readsDefaultsWhenNothingIsStored();
    void readsWhatIsStored();
    void writesThroughAndNotifiesOnlyRealChanges();
    void reloadTellsWhatChangedElsewhere();
};

void TestObservableSettings::readsDefaultsWhenNothingIsStored()
{
    TestSettings settings;
    const ObservableSettings observed;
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
    stored.setValue(u"preferCategoryIcons"_s, u"true"_s);
    const ObservableSettings observed;
    QCOMPARE(observed.colorPalette(), u"nord"_s);
    QCOMPARE(observed.disableNoiseGate(), true);
    QCOMPARE(observed.preferCategoryIcons(), true);
}

void TestObservableSettings::writesThroughAndNotifiesOnlyRealChanges()
{
    TestSettings settings;
    ObservableSettings observed;
    QSignalSpy palette(&observed, &ObservableSettings::colorPaletteChanged);
    QSignalSpy noiseGate(&observed, &ObservableSettings::disableNoiseGateChanged);
    QSignalSpy icons(&observed, &ObservableSettings::preferCategoryIconsChanged);

    observed.setColorPalette(u"dracula"_s);
    observed.setColorPalette(u"dracula"_s);
    observed.setDisableNoiseGate(true);
    observed.setDisableNoiseGate(true);
    observed.setPreferCategoryIcons(false);
    QCOMPARE(palette.count(), 1);
    QCOMPARE(noiseGate.count(), 1);
    QCOMPARE(icons.count(), 0);

    // What the Bluetooth manager and other readers of QSettings see.
    QCOMPARE(AppSettings::colorPalette(), u"dracula"_s);
    QCOMPARE(AppSettings::disableNoiseGate(), true);
    QVERIFY(!QSettings().contains(u"preferCategoryIcons"_s));
}

void TestObservableSettings::reloadTellsWhatChangedElsewhere()
{
    TestSettings settings;
    ObservableSettings observed;
    QSignalSpy palette(&observed, &ObservableSettings::colorPaletteChanged);
    QSignalSpy icons(&observed, &ObservableSettings::preferCategoryIconsChanged);
    QSettings().setValue(u"preferCategoryIcons"_s, true);
    observed.reload();
    QCOMPARE(observed.preferCategoryIcons(), true);
    QCOMPARE(icons.count(), 1);
    QCOMPARE(palette.count(), 0);
    observed.reload();
    QCOMPARE(icons.count(), 1);
    // "Reset All Settings" removes every key: back to the defaults.
    settings.clear();
    observed.reload();
    QCOMPARE(observed.preferCategoryIcons(), false);
    QCOMPARE(icons.count(), 2);
}

QTEST_GUILESS_MAIN(TestObservableSettings)
#include "tst_observablesettings.moc"
