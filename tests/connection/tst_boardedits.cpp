// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The board's edits on their own, over the amp side's parts without a link:
// what the amp is sent for each edit (bodies ended as its model asks, the
// noise gate held at zero under the option), the check of the edits against
// the amp's tone some time later, and edits dropped before they went out.
#include "ConnectionPartsFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

using namespace Qt::StringLiterals;
using Slot = AmpToneModel::EffectSlot;

namespace {

QList<Slot> liveChain()
{
    return {
        Slot { u"Twin"_s, std::nullopt, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f } },
        Slot { u"bias.noisegate"_s, std::nullopt, true, { 0.4f, 0.6f } },
    };
}

// A value as the amp's messages carry it: big-endian single precision.
QByteArray floatBytes(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((bits >> shift) & 0xFF));
    return out;
}

// The parts connected to an amp of `model` whose board shows liveChain().
struct Fixture : ConnectionPartsFixture
{
    explicit Fixture(ZozavAmpModel model = ZozavAmpModel::Zozav40)
        : ConnectionPartsFixture(model)
    {
        this->model.load(u"Live"_s, liveChain(), true);
    }

    QList<QByteArray> bodies(quint8 sub) const
    {
        QList<QByteArray> out;
        for (const RecordingAmpWriter::Command &command : writer.sent(0x01, sub))
            out.append(command.data);
        return out;
    }
};

} // namespace

class TestBoardEdits : public QObject
{
    Q_OBJECT

private slots:
    void eachEditGoesOutEndedAsTheModelAsks_data();
    void eachEditGoesOutEndedAsTheModelAsks();
    void aMovedNoiseGateIsSentAsZeroUnderTheOption_data();
    void aMovedNoiseGateIsSentAsZeroUnderTheOption();
    void theEditsAreCheckedAgainstTheAmpsToneLater_data();
    void theEditsAreCheckedAgainstTheAmpsToneLater();
    void droppedEditsNeitherGoOutNorAreChecked();
};

void TestBoardEdits::eachEditGoesOutEndedAsTheModelAsks_data()
{
    QTest::addColumn<ZozavAmpModel>("ampModel");
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("Zozav 2") << ZozavAmpModel::Zozav2 << QByteArray(1, '\0');
    QTest::newRow("Zozav GO") << ZozavAmpModel::ZozavGO << QByteArray();
    QTest::newRow("Zozav 40") << ZozavAmpModel::Zozav40 << QByteArray();
}

void TestBoardEdits::eachEditGoesOutEndedAsTheModelAsks()
{
    QFETCH(ZozavAmpModel, ampModel);
    QFETCH(QByteArray, ending);
    Fixture f(ampModel);

    f.edits.setParameter(u"Twin"_s, 1, 0.5f);
    f.edits.setEffectActive(u"Twin"_s, false);
    f.edits.replaceEffect(u"Twin"_s, u"Plexi"_s, QList<float> { 0.7f, 0.7f });

    const QByteArray twin = QByteArray::fromHex("04a45477696e");
    QCOMPARE(f.bodies(0x04), QList<QByteArray> { twin + QByteArray::fromHex("01ca3f000000") + ending });
    QCOMPARE(f.bodies(0x15), QList<QByteArray> { twin + QByteArray::fromHex("c2") + ending });
    QCOMPARE(f.bodies(0x06), QList<QByteArray> { twin + QByteArray::fromHex("05a5506c657869") + ending });
    // The board shows each edit at once.
    const Slot first = f.model.effectSlots().constFirst();
    QCOMPARE(first.dspId, u"Plexi"_s);
    QCOMPARE(first.params, (QList<float> { 0.7f, 0.7f }));
}

void TestBoardEdits::aMovedNoiseGateIsSentAsZeroUnderTheOption_data()
{
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("sent");
    QTest::newRow("option off") << false << 0 << 0.7f;
    QTest::newRow("option on, first value") << true << 0 << 0.0f;
    QTest::newRow("option on, second value") << true << 1 << 0.0f;
}

void TestBoardEdits::aMovedNoiseGateIsSentAsZeroUnderTheOption()
{
    QFETCH(bool, disabled);
    QFETCH(int, index);
    QFETCH(float, sent);
    Fixture f;
    f.settings.setValue(u"disableNoiseGate"_s, disabled);

    f.edits.setParameter(u"bias.noisegate"_s, index, 0.7f);

    const QByteArray expected = QByteArray::fromHex("0eae626961732e6e6f69736567617465") + char(index)
        + char(0xCA) + floatBytes(sent);
    QCOMPARE(f.bodies(0x04), QList<QByteArray> { expected });
    QCOMPARE(f.model.effectSlots().at(1).params.at(index), sent);
}

void TestBoardEdits::theEditsAreCheckedAgainstTheAmpsToneLater_data()
{
    QTest::addColumn<float>("ampValue");
    QTest::addColumn<bool>("desynced");
    QTest::newRow("the amp holds the edit") << 0.8f << false;
    QTest::newRow("the amp holds another value") << 0.2f << true;
}

void TestBoardEdits::theEditsAreCheckedAgainstTheAmpsToneLater()
{
    QFETCH(float, ampValue);
    QFETCH(bool, desynced);
    Fixture f;
    QSignalSpy outOfStep(&f.edits, &ZozavBoardEdits::desynced);
    QSignalSpy clean(&f.edits, &ZozavBoardEdits::cleanOperation);

    f.edits.setParameter(u"Twin"_s, 1, 0.8f);
    QVERIFY(f.edits.areBeingChecked());
    QCOMPARE(f.writer.toneRequests(), 0);
    f.clock.advance(ZozavParamSender::paramVerificationDelay);
    QCOMPARE(f.writer.toneRequests(), 1);
    // The check waits for its read's answer, which may send the edit again.
    QVERIFY(f.edits.areBeingChecked());

    QList<Slot> onAmp = f.model.effectSlots();
    onAmp[0].params[1] = ampValue;
    f.edits.checkAgainst(onAmp);
    QVERIFY(!f.edits.areBeingChecked());

    QCOMPARE(outOfStep.size(), desynced ? 1 : 0);
    QCOMPARE(clean.size(), desynced ? 0 : 1);
    // The board's value is sent again when the amp lost it.
    const QList<QByteArray> sentBodies = f.bodies(0x04);
    QCOMPARE(sentBodies.size(), desynced ? 2 : 1);
    QCOMPARE(sentBodies.constLast(), sentBodies.constFirst());
    QCOMPARE(f.model.effectSlots().at(0).params.at(1), 0.8f);
}

void TestBoardEdits::droppedEditsNeitherGoOutNorAreChecked()
{
    Fixture f;
    f.edits.setParameter(u"Twin"_s, 1, 0.3f);
    // A drag: the next value waits for its turn.
    f.clock.advance(ZozavParamSender::paramSendInterval / 3);
    f.edits.setParameter(u"Twin"_s, 1, 0.6f);
    QCOMPARE(f.bodies(0x04).size(), 1);

    f.edits.dropPending();
    QVERIFY(!f.edits.areBeingChecked());
    f.clock.advance(ZozavParamSender::paramVerificationDelay * 2);

    QCOMPARE(f.bodies(0x04).size(), 1);
    QCOMPARE(f.writer.toneRequests(), 0);
}

QTEST_GUILESS_MAIN(TestBoardEdits)
#include "tst_boardedits.moc"
