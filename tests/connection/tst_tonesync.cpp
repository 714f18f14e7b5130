// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone sync on its own, over the amp side's parts without a link: a sent
// tone loaded as the writer puts it on the wire, replies merged with the
// values held here or taken whole where the amp changed the chain, the undo
// baseline and the noise-gate option kept on it, and obsolete replies.
#include "ConnectionPartsFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedBodyReader.h"
#include "ToneSendHelpers.h"
#include "ZozavValueWriters.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ToneSendHelpers;

class TestToneSync : public QObject
{
    Q_OBJECT

private slots:
    void aSentToneIsLoadedAsTheWriterSendsIt();
    void aReadKeepsTheValuesHeldExceptWhereTheAmpSwapped();
    void theFirstToneIsTheBaselineAndKeepsTheNoiseGateOff();
    void anObsoleteOrUnreadableReplyChangesNothing();
};

void TestToneSync::aSentToneIsLoadedAsTheWriterSendsIt()
{
    ConnectionPartsFixture f;
    ZozavTonePayload tone;
    tone.meta.name = u"Sent"_s;
    tone.sigpath = {
        { true, u"DelayMW"_s, { { 3, 0.7f }, { 0, 0.3f }, { -1, 0.9f } } },
        { false, u"GuitarEQ6"_s, { { 1, 0.6f }, { 9, 0.2f } } },
        { true, u"NotInTheCatalogue"_s, { { 0, 0.1f }, { 2, 0.2f } } },
    };
    f.sync.loadSentToneIntoModel(tone);

    const QList<AmpToneModel::EffectSlot> chain = f.model.effectSlots();
    QCOMPARE(chain.size(), 7);
    QCOMPARE(chain.at(0).dspId, u"DelayMono"_s);
    QVERIFY(chain.at(0).active);
    QCOMPARE(chain.at(0).params, (QList<float> { 0.3f, 0.0f, 0.0f, 0.7f, 0.0f }));
    QCOMPARE(chain.at(1).dspId, u"GuitarEQ6"_s);
    QCOMPARE(
        chain.at(1).params, (QList<float> { 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f }));
    QCOMPARE(chain.at(2).params, (QList<float> { 0.1f, 0.0f, 0.2f }));
    for (qsizetype i = 3; i < 7; ++i) {
        QCOMPARE(chain.at(i).dspId, u"bias.noisegate"_s);
        QVERIFY(!chain.at(i).active);
        QCOMPARE(chain.at(i).params, (QList<float> { 0.0f, 0.0f }));
    }
    // What the amp was sent is what the model shows.
    const ZozavTonePayload written = ZozavMessageEncoder::mapPayloadDspIds(tone);
    QCOMPARE(chain.at(1).params.size(),
        ZozavMessageEncoder::denseParams(u"GuitarEQ6"_s, written.sigpath.at(1).params)->size());
    QCOMPARE(f.model.baselineSlots(), chain);
    QVERIFY(!f.sync.captureNextToneAsBaseline());

    // A longer chain is cut to seven, as on the wire; the baseline stays.
    ZozavTonePayload longer = tone;
    while (longer.sigpath.size() < 9)
        longer.sigpath.append({ true, u"Twin"_s, {} });
    longer.meta.name = QString(300, u'n');
    f.sync.loadSentToneIntoModel(longer);
    QCOMPARE(f.model.effectSlots().size(), 7);
    QCOMPARE(f.model.baselineSlots(), chain);
    // The name as written: cut to what the format holds.
    QCOMPARE(f.model.toneName().toUtf8().size(), zozavStr8Max);
}

void TestToneSync::aReadKeepsTheValuesHeldExceptWhereTheAmpSwapped()
{
    ConnectionPartsFixture f;
    const ZozavTonePayload onAmp = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    f.reader.sendToneRequest();
    f.answer(onAmp);
    QVERIFY(chainHoldsTone(f.model.effectSlots(), onAmp));

    // Held here only: a value of the drive.  Swapped on the amp: the amp
    // effect, whose values the amp then reports itself.
    const QString drive = f.model.effectSlots().at(2).dspId;
    f.model.setParameter(drive, 0, 0.0625f);
    const QString oldAmp = f.model.effectSlots().at(3).dspId;
    const QString newAmp = oldAmp == u"Twin"_s ? u"EVH"_s : u"Twin"_s;
    QByteArray swap;
    QVERIFY(zozavWriteString(swap, oldAmp) && zozavWriteString(swap, newAmp));
    f.message(0x03, 0x06, swap);
    ZozavTonePayload swapped = variantTone(onAmp, onAmp.meta.name, 0.875f);
    swapped.sigpath[2].active = onAmp.sigpath.at(2).active;
    swapped.sigpath[3].dspId = newAmp;
    f.run(0.3);
    f.answer(swapped);

    const QList<AmpToneModel::EffectSlot> chain = f.model.effectSlots();
    QCOMPARE(chain.at(3).dspId, newAmp);
    QCOMPARE(chain.at(3).params, valuesOf(swapped.sigpath.at(3)));
    QCOMPARE(chain.at(2).params.at(0), 0.0625f);
    // The baseline is the first tone read.
    QVERIFY(chainHoldsTone(f.model.baselineSlots(), onAmp));

    // After a preset chosen on the amp the read is taken whole, and is the
    // new baseline.
    f.message(0x03, 0x38, QByteArray(1, '\x02'));
    f.run(0.3);
    const ZozavTonePayload preset = variantTone(swapped, u"Stored 7"_s, 0.125f);
    f.answer(preset);
    QVERIFY(chainHoldsTone(f.model.effectSlots(), preset));
    QCOMPARE(f.model.baselineSlots(), f.model.effectSlots());
    QCOMPARE(f.model.baselineToneName(), u"Stored 7"_s);
}

void TestToneSync::theFirstToneIsTheBaselineAndKeepsTheNoiseGateOff()
{
    ConnectionPartsFixture f;
    f.settings.setValue(u"disableNoiseGate"_s, true);
    ZozavTonePayload onAmp = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    onAmp.sigpath[0].params = { { 0, 0.6f }, { 1, 0.0f } };
    QVERIFY(f.sync.captureNextToneAsBaseline());
    f.reader.sendToneRequest();
    f.answer(onAmp);
    QVERIFY(!f.sync.captureNextToneAsBaseline());

    // Index 0 goes to the amp as 0.0, once; index 1 already is.
    const QList<RecordingAmpWriter::Command> edits = f.writer.sent(0x01, 0x04);
    QCOMPARE(edits.size(), 1);
    SimulatedBodyReader reader(edits.constFirst().data);
    QCOMPARE(reader.shortString(), std::optional<QString>(u"bias.noisegate"_s));
    QCOMPARE(reader.byte(), std::optional<quint8>(0));
    QCOMPARE(reader.float32(), std::optional<float>(0.0f));
    QCOMPARE(f.model.effectSlots().at(0).params, (QList<float> { 0.0f, 0.0f }));

    // A later read is no baseline and leaves the values alone.
    f.run(2.0);
    f.reader.sendToneRequest();
    f.answer(onAmp);
    QCOMPARE(f.writer.sent(0x01, 0x04).size(), 1);
}

void TestToneSync::anObsoleteOrUnreadableReplyChangesNothing()
{
    ConnectionPartsFixture f;
    const ZozavTonePayload onAmp = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    f.reader.sendToneRequest();
    f.answer(onAmp);
    const QList<AmpToneModel::EffectSlot> chain = f.model.effectSlots();
    const qsizetype parsed = f.logStore.named(u"decoder"_s, u"preset_parsed"_s).size();

    // Made obsolete by a send within the reply window: no trace at all.
    f.reader.sendToneRequest();
    f.run(1.0);
    f.reader.giveWayToSend();
    QSignalSpy stateChanged(&f.status, &ManagerStatus::stateChanged);
    f.answer(variantTone(onAmp, u"Old"_s, 0.5f));
    QCOMPARE(f.model.effectSlots(), chain);
    QCOMPARE(f.logStore.named(u"decoder"_s, u"preset_parsed"_s).size(), parsed);
    QCOMPARE(stateChanged.size(), 0);

    // Unreadable: logged as dropped, the model untouched.
    for (const QByteArray &block : SimulatedFrameWriter::multiChunkMessage(
             f.nextSequence(), 0x03, 0x01, QByteArray::fromHex("007f") + QByteArray(40, '\x55'), 128))
        f.router.handleNotifyData(block);
    const auto logged = f.logStore.named(u"decoder"_s, u"preset_parsed"_s);
    QCOMPARE(logged.size(), parsed + 1);
    QCOMPARE(logged.constLast().fields.value(u"status"_s), u"dropped"_s);
    QCOMPARE(logged.constLast().fields.value(u"effects"_s), u"0"_s);
    QCOMPARE(f.model.effectSlots(), chain);
}

QTEST_GUILESS_MAIN(TestToneSync)
#include "tst_tonesync.moc"
