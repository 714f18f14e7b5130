// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "Disable Noise Gate" option on its own: which values the amp receives,
// the tone prepared for an upload, and the values kept for restoring.
#include "TestSettings.h"
#include "ZozavNoiseGate.h"

#include <QSettings>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks ZozavNoiseGate against QSettings: the value sent for each parameter while the option is
// on, how a tone is prepared for upload, and the gate values saved for restoring and read back.
// The option is read from the settings at each use, so a value set through another QSettings
// object, or stored as text, reaches a gate built earlier. init clears the TestSettings store
// before each test, so neither the option nor a saved list carries over.
const QString gateId = u"bias.noisegate"_s;
const QString savedKey = u"disableNoiseGate.savedParams"_s;

ZozavTonePayload gatedTone()
{
    ZozavTonePayload tone;
    tone.meta.name = u"Gated"_s;
    // The gate's params are listed out of index order, with index 2 first, so tests can tell
    // handling by index apart from handling by position.
    tone.sigpath = {
        { true, gateId, { { 2, 0.2f }, { 0, 0.4f }, { 1, 0.6f } } },
        { false, u"Compressor"_s, { { 0, 0.7f }, { 1, 0.8f } } },
    };
    return tone;
}

} // namespace

class TestNoiseGate : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_settings.clear(); }
    void theAmpReceivesTheFirstTwoValuesAsZero_data();
    void theAmpReceivesTheFirstTwoValuesAsZero();
    void aPreparedToneFollowsTheSettingAtEveryUse();
    void theValuesSentAreKeptForRestoring();
    void keptValuesAreReadAsNumbers();

private:
    TestSettings m_settings;
};

void TestNoiseGate::theAmpReceivesTheFirstTwoValuesAsZero_data()
{
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("dspId");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("sent");
    // Only indices 0 and 1 of the gate are zeroed; index 2 passes its 0.7 through unchanged.
    QTest::newRow("gate 0") << true << gateId << 0 << 0.0f;
    QTest::newRow("gate 1") << true << gateId << 1 << 0.0f;
    QTest::newRow("gate 2") << true << gateId << 2 << 0.7f;
    QTest::newRow("another effect") << true << u"Compressor"_s << 0 << 0.7f;
    // The identifier must match exactly, including case.
    QTest::newRow("identifier in another case") << true << u"Bias.NoiseGate"_s << 0 << 0.7f;
    QTest::newRow("option off") << false << gateId << 0 << 0.7f;
}

void TestNoiseGate::theAmpReceivesTheFirstTwoValuesAsZero()
{
    QFETCH(bool, disabled);
    QFETCH(QString, dspId);
    QFETCH(int, index);
    QFETCH(float, sent);
    QSettings settings;
    settings.setValue(u"disableNoiseGate"_s, disabled);
    const ZozavNoiseGate gate(settings);
    QCOMPARE(gate.isNoiseGateDisabled(), disabled);
    QCOMPARE(gate.noiseGateValue(dspId, index, 0.7f), sent);
    // The static overload must give the same answer from the flag alone.
    QCOMPARE(ZozavNoiseGate::noiseGateValue(disabled, dspId, index, 0.7f), sent);
}

void TestNoiseGate::aPreparedToneFollowsTheSettingAtEveryUse()
{
    QSettings settings;
    const ZozavNoiseGate gate(settings);
    const ZozavTonePayload tone = gatedTone();
    // With the option never set, the prepared tone equals the input.
    QCOMPARE(gate.preparePayloadForSend(tone), tone);

    // Switched on through another settings object of the application.
    QSettings().setValue(u"disableNoiseGate"_s, true);
    const ZozavTonePayload prepared = gate.preparePayloadForSend(tone);
    // Zeroing goes by index, not position, so the list order and the index 2 value are kept.
    QCOMPARE(prepared.sigpath.at(0).params,
        (QList<ZozavTonePayload::Param> { { 2, 0.2f }, { 0, 0.0f }, { 1, 0.0f } }));
    // Only values change; the gate stays active and the other effect and the metadata are
    // untouched.
    QVERIFY(prepared.sigpath.at(0).active);
    QCOMPARE(prepared.sigpath.at(1), tone.sigpath.at(1));
    QCOMPARE(prepared.meta, tone.meta);

    // Stored as text, as the settings file gives it back after a restart.
    settings.setValue(u"disableNoiseGate"_s, u"false"_s);
    QCOMPARE(gate.preparePayloadForSend(tone), tone);
}

void TestNoiseGate::theValuesSentAreKeptForRestoring()
{
    QSettings settings;
    ZozavNoiseGate gate(settings);
    QVERIFY(!gate.savedNoiseGateParams());

    // Saving happens here even though the option is unset.
    gate.applyNoiseGateOption(gatedTone());
    // The saved list is ordered by index: 0.4 for index 0, 0.6 for index 1, then 0.2 for index 2.
    QCOMPARE(gate.savedNoiseGateParams(), std::optional<QList<float>>({ 0.4f, 0.6f, 0.2f }));

    ZozavTonePayload gateless = gatedTone();
    gateless.sigpath.removeFirst();
    // A tone with no gate clears the saved values, and the key is gone from the settings as well.
    gate.applyNoiseGateOption(gateless);
    QVERIFY(!gate.savedNoiseGateParams());
    QVERIFY(!QSettings().contains(savedKey));
}

void TestNoiseGate::keptValuesAreReadAsNumbers()
{
    QSettings settings;
    ZozavNoiseGate gate(settings);
    settings.setValue(savedKey, QVariantList { 0.5, u"x"_s, 0.25 });
    // Entries that are not numbers are skipped, so 0.5, "x", 0.25 gives two values.
    QCOMPARE(gate.savedNoiseGateParams(), std::optional<QList<float>>({ 0.5f, 0.25f }));
    settings.setValue(savedKey, QVariantList { 0.75 });
    QCOMPARE(gate.savedNoiseGateParams(), std::optional<QList<float>>(QList<float> { 0.75f }));
    settings.setValue(savedKey, QVariantList { u"x"_s });
    // A list with no numeric entry, or an empty list, counts as nothing saved.
    QVERIFY(!gate.savedNoiseGateParams());
    settings.setValue(savedKey, QVariantList {});
    QVERIFY(!gate.savedNoiseGateParams());

    // As another process reads the settings file back.
    ZozavTonePayload tone;
    tone.sigpath = { { true, gateId, { { 1, 0.125f }, { 0, 0.375f } } } };
    gate.applyNoiseGateOption(tone);
    settings.sync();
    // A fresh INI reader sees a list of two entries, so the values are stored as a list and not as
    // one text value.
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    QCOMPARE(reread.value(savedKey).toList().size(), 2);
    // Ordered by index again, so index 0's 0.375 comes first although it was listed second.
    QCOMPARE(gate.savedNoiseGateParams(), std::optional<QList<float>>({ 0.375f, 0.125f }));
}

QTEST_GUILESS_MAIN(TestNoiseGate)
#include "tst_noisegate.moc"
