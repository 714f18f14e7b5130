// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone actions that need nothing but the manager (the board and the
// floating panel share them), on a simulated Zozav 40 on virtual time.
#include "BoardActions.h"
#include "BoardFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestBoardActions : public QObject
{
    Q_OBJECT

private slots:
    void undoSendsTheBaselineAndShowsItAtOnce();
    void undoWithoutBaselineDoesNothing();
    void aRecentToneIsSentWithItsReference();

private:
    // A member rather than a local, so it spans every test function of the suite, not just one.
    TestSettings m_settings;
};

void TestBoardActions::undoSendsTheBaselineAndShowsItAtOnce()
{
    BoardFixture f;
    QVERIFY(f.connect());
    const QList<AmpToneModel::EffectSlot> baseline = f.model().effectSlots();
    // After connect() the baseline equals what the amp reported, so undo has a tone to go back to
    // before any edit.
    QCOMPARE(f.model().baselineSlots(), baseline);
    f.manager->setParameter(u"AmericanHighGain"_s, 0, 0.1f);
    f.model().setToneName(u"Edited"_s);
    QVERIFY(f.model().hasUnsavedChanges());

    // The model is reset to the baseline at once and a transfer is started, so the name and slots
    // can be checked before any virtual time passes.
    undoToneChanges(*f.manager);
    // Shown before the amp answers.
    QCOMPARE(f.model().effectSlots(), baseline);
    QCOMPARE(f.model().toneName(), u"40 Lead"_s);
    QVERIFY(!f.model().hasUnsavedChanges());
    QVERIFY(f.manager->state().transfer.isTransferInFlight());

    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 1);
    // An undo is sent under its own id and is not a reference send, so the manager's current tone
    // stays empty and the onToneSent hook never fires.
    QCOMPARE(f.amp->currentTone().meta.id, u"current-tone-undo"_s);
    QCOMPARE(f.amp->currentTone().meta.name, u"40 Lead"_s);
    // The edited parameter is back at 0.8 on the amp, not the 0.1 set before the undo.
    QCOMPARE(f.amp->currentTone().sigpath.at(3).params.at(0).value, 0.8f);
    QCOMPARE(f.manager->currentTone(), std::nullopt);
    QVERIFY(f.sentReferences.isEmpty());
    QVERIFY2(f.amp->issues().isEmpty(), qPrintable(f.amp->issues().join(u"; "_s)));
}

void TestBoardActions::undoWithoutBaselineDoesNothing()
{
    BoardFixture f;
    QVERIFY(f.connect());
    // With no baseline, undo has nothing to send: the slots stay as edited and no transfer starts.
    f.model().setBaselineSlots({});
    f.manager->setParameter(u"AmericanHighGain"_s, 0, 0.1f);
    const QList<AmpToneModel::EffectSlot> edited = f.model().effectSlots();

    undoToneChanges(*f.manager);
    QCOMPARE(f.model().effectSlots(), edited);
    QVERIFY(!f.manager->state().transfer.isTransferInFlight());
    f.finishTransfer();
    // Even after a full transfer's time the amp received no tone switch.
    QCOMPARE(f.tonesSent(), 0);
}

void TestBoardActions::aRecentToneIsSentWithItsReference()
{
    BoardFixture f;
    QVERIFY(f.connect());
    ZozavTonePayload payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2);
    payload.meta.name = u"Sunday Clean"_s;
    // The payload is the default tone of another model, yet it is sent to the Zozav 40 as it is.
    Result<UserTone> saved = UserTone::create(u"Sunday Clean"_s, payload, u"Twin"_s, f.clock);
    QVERIFY(saved);
    const ToneReference reference = ToneReference::fromUserTone(*saved, payload);

    sendToneReferenceToAmp(*f.manager, reference);
    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 1);
    QCOMPARE(f.amp->currentTone().meta.name, u"Sunday Clean"_s);
    QCOMPARE(f.manager->currentTone(), reference);
    QCOMPARE(f.manager->currentTone()->userToneId, saved->id);
    // The manager reports the sent reference through the fixture's hook, which records it in
    // sentReferences and as the first recent tone.
    QCOMPARE(f.sentReferences, QList<ToneReference> { reference });
    QCOMPARE(f.recents.items().value(0), reference);
}

QTEST_MAIN(TestBoardActions)
#include "tst_boardactions.moc"
