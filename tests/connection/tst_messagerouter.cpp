// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The routing of the amp's messages on its own, over the amp side's parts
// without a link: the routing table by command and sub-command, changes made
// on the amp, malformed messages, and several messages in one notification.
#include "ConnectionPartsFixture.h"
#include "SimulatedAmp.h"
#include "ZozavValueWriters.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the amp side's message router directly through ConnectionPartsFixture, with no link, and
// checks what each incoming message changes: the serial number, the tone model, the tone reads
// requested from the writer, and the log. stringBody and parameterBody build message bodies with
// the value writers. Fixture reports a serial and answers a tone read first, so every test starts
// from a loaded tone and a known serial. Tests then either dispatch a ZozavCommand straight to the
// router or send messages through the fixture, and call run() so that reads scheduled for later
// can be seen or ruled out.
QByteArray stringBody(const QStringList &strings)
{
    QByteArray body;
    for (const QString &text : strings) {
        // If the writer refuses any one string, the whole body comes back empty rather than partly
        // written.
        if (!zozavWriteString(body, text))
            return {};
    }
    return body;
}

// A parameter change body is the effect's identifier string, the parameter index as one byte, then
// the value as zozavWriteFloat writes it.
QByteArray parameterBody(const QString &dspId, int index, float value)
{
    QByteArray body = stringBody({ dspId });
    // The cast to quint8 keeps only the low byte, so an index of 256 would be sent as 0.
    body.append(char(quint8(index)));
    zozavWriteFloat(body, value);
    return body;
}

// The parts with the amp's own tone loaded and a serial number reported.
struct Fixture : ConnectionPartsFixture
{
    // Holds the exact tone the amp answered with, so a test can hand it on as the tone sent from
    // here.
    const ZozavTonePayload tone;

    // The order matters: the serial message comes first so serialNumber() starts at SN-1, then a
    // tone read is requested and answered with the model's default tone, and run(3.0) lets these
    // steps finish before a test takes its baseline counts.
    explicit Fixture(ZozavAmpModel model = ZozavAmpModel::Zozav40)
        : ConnectionPartsFixture(model)
        , tone(SimulatedAmp::defaultTone(model))
    {
        message(0x03, 0x23, stringBody({ u"SN-1"_s }));
        reader.sendToneRequest();
        answer(tone);
        run(3.0);
    }
};

} // namespace

class TestMessageRouter : public QObject
{
    Q_OBJECT

private slots:
    void routesByCommandAndSubCommand_data();
    void routesByCommandAndSubCommand();
    void changesMadeOnTheAmpReachTheModel();
    void malformedChangesAreDropped_data();
    void malformedChangesAreDropped();
    void messagesOfOneNotificationAreHandledInOrder();
};

void TestMessageRouter::routesByCommandAndSubCommand_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("serial"); // expected afterwards ("-": none)
    QTest::addColumn<double>("readAfter"); // a tone read follows after this long (-1: none)

    // Rows that are not about a model use this one.
    const ZozavAmpModel fallback = ZozavAmpModel::Zozav40;
    const QByteArray serial = stringBody({ u"SN-42"_s });
    QTest::newRow("serial") << fallback << 0x03 << 0x23 << serial << u"SN-42"_s << -1.0;
    // The serial sub-command under the acknowledgement command is ignored, so the fixture's SN-1
    // stays.
    QTest::newRow("serial as acknowledgement") << fallback << 0x04 << 0x23 << serial << u"SN-1"_s << -1.0;
    // This body was not written by zozavWriteString. The expected "-" means an unreadable serial
    // clears the SN-1 reported earlier instead of keeping it.
    QTest::newRow("unreadable serial") << fallback << 0x03 << 0x23
                                       << QByteArray("\x05\xA5"
                                                     "ab",
                                              4)
                                       << u"-"_s << -1.0;
    // A preset chosen on the amp schedules exactly one tone read, 0.25 after the message.
    QTest::newRow("preset chosen on the amp")
        << fallback << 0x03 << 0x38 << QByteArray(1, '\x01') << u"SN-1"_s << 0.25;
    // Preset acknowledgements that nothing asked for, and the same sub-command under another
    // command, schedule a read only after 2.0.
    QTest::newRow("stray preset acknowledgement")
        << fallback << 0x04 << 0x38 << QByteArray() << u"SN-1"_s << 2.0;
    QTest::newRow("preset acknowledgement, other command")
        << fallback << 0x02 << 0x38 << QByteArray() << u"SN-1"_s << 2.0;
    // Empty switch and swap acknowledgements schedule a read after 0.25 on the fallback model, and
    // none at all on the two models in the rows below.
    QTest::newRow("empty switch acknowledgement, fallback")
        << fallback << 0x04 << 0x15 << QByteArray() << u"SN-1"_s << 0.25;
    QTest::newRow("empty swap acknowledgement, fallback")
        << fallback << 0x05 << 0x06 << QByteArray() << u"SN-1"_s << 0.25;
    QTest::newRow("empty switch acknowledgement, GO")
        << ZozavAmpModel::ZozavGO << 0x04 << 0x15 << QByteArray() << u"SN-1"_s << -1.0;
    QTest::newRow("empty switch acknowledgement, Zozav 2")
        << ZozavAmpModel::Zozav2 << 0x04 << 0x15 << QByteArray() << u"SN-1"_s << -1.0;
    // The rows from here on must schedule no read and change nothing.
    QTest::newRow("ignored sub-command")
        << fallback << 0x03 << 0x62 << QByteArray(3, '\x01') << u"SN-1"_s << -1.0;
    QTest::newRow("tone on an application command")
        << fallback << 0x01 << 0x01 << QByteArray(3, '\x01') << u"SN-1"_s << -1.0;
    QTest::newRow("live sync with no upload")
        << fallback << 0x04 << 0x1A << QByteArray() << u"SN-1"_s << -1.0;
}

void TestMessageRouter::routesByCommandAndSubCommand()
{
    QFETCH(ZozavAmpModel, model);
    QFETCH(int, cmd);
    QFETCH(int, sub);
    QFETCH(QByteArray, body);
    QFETCH(QString, serial);
    QFETCH(double, readAfter);
    Fixture f(model);
    // These are the baselines: reads already made by the fixture, and the chain loaded from its
    // tone.
    const qsizetype reads = f.writer.toneRequests();
    const QList<AmpToneModel::EffectSlot> chain = f.model.effectSlots();
    QVERIFY(!chain.isEmpty());

    ZozavCommand command;
    command.cmd = quint8(cmd);
    command.sub = quint8(sub);
    command.data = body;
    // Dispatching skips framing, so only the routing by cmd and sub is exercised.
    f.router.dispatch(command);

    // value_or turns an unset serial into "-" so it can be compared with the column.
    QCOMPARE(f.router.serialNumber().value_or(u"-"_s), serial);
    if (readAfter < 0) {
        f.run(3.0);
        QCOMPARE(f.writer.toneRequests(), reads);
    } else {
        // Brackets the expected moment. For readAfter 0.25 there is no read at 0.24, and exactly
        // one by 0.26.
        f.run(readAfter - 0.01);
        QCOMPARE(f.writer.toneRequests(), reads);
        f.run(0.02);
        QCOMPARE(f.writer.toneRequests(), reads + 1);
    }
    // No row may alter the effect chain or leave a block in the writer.
    QCOMPARE(f.model.effectSlots(), chain);
    QVERIFY(f.writer.blocks.isEmpty());
}

void TestMessageRouter::changesMadeOnTheAmpReachTheModel()
{
    Fixture f;
    // Slots 3 and 4 of the default tone serve as the target of parameter and swap messages and as
    // the toggled slot.
    const QString ampEffect = f.model.effectSlots().at(3).dspId;
    const QString modulation = f.model.effectSlots().at(4).dspId;
    // Marks a tone as sent from here, so the test can see which changes made on the amp clear that
    // mark.
    f.sends.setCurrentTone(ToneReference { u"local-1"_s, u"Sent"_s, f.tone, {}, {}, {}, {}, {} });

    f.message(0x03, 0x37, parameterBody(ampEffect, 1, 0.875f));
    // The value lands in the slot's params at the index given in the body.
    QCOMPARE(f.model.effectSlots().at(3).params.at(1), 0.875f);
    QByteArray toggle = stringBody({ modulation });
    // The toggle byte follows the identifier; with this byte the slot ends up inactive.
    toggle.append(char(0xC2));
    f.message(0x03, 0x15, toggle);
    QVERIFY(!f.model.effectSlots().at(4).active);
    // Parameter and toggle changes leave the sent tone's mark in place.
    QVERIFY(f.sends.currentTone());

    // A swap: the new effect at once, under the amp's label, the tone sent
    // from here no longer named, and the amp's own values read shortly.
    const qsizetype reads = f.writer.toneRequests();
    // A swap body holds two strings: the effect being replaced, then the new one.
    f.message(0x03, 0x06, stringBody({ ampEffect, u"EVH"_s }));
    QCOMPARE(f.model.effectSlots().at(3).dspId, u"EVH"_s);
    QCOMPARE(f.model.toneName(), u"Metal"_s);
    QVERIFY(!f.sends.currentTone());
    // 0.26 just covers the 0.25 delay of the follow-up read.
    f.run(0.26);
    QCOMPARE(f.writer.toneRequests(), reads + 1);

    // An amp effect without a label keeps the name.
    f.model.setToneName(u"Mine"_s);
    // The new effect is not one the router knows a label for, so the name set just before
    // survives.
    f.message(0x03, 0x06, stringBody({ u"EVH"_s, u"NotAnAmpLabel"_s }));
    QCOMPARE(f.model.toneName(), u"Mine"_s);
}

void TestMessageRouter::malformedChangesAreDropped_data()
{
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("body");
    // Every row but the last starts from this identifier; the last one's identifier string is
    // itself cut short.
    const QByteArray id = stringBody({ u"AmericanHighGain"_s });
    QTest::newRow("parameter without index") << 0x37 << id;
    QTest::newRow("parameter value not a float") << 0x37 << id + QByteArray::fromHex("01cb3f000000");
    // The body is well formed, but 1.5 must still be dropped.
    QTest::newRow("parameter value out of range") << 0x37 << parameterBody(u"AmericanHighGain"_s, 1, 1.5f);
    QTest::newRow("toggle with another byte") << 0x15 << id + QByteArray::fromHex("c4");
    QTest::newRow("toggle cut short") << 0x15 << id;
    QTest::newRow("swap without a new effect") << 0x06 << id;
    QTest::newRow("identifier cut short") << 0x37 << QByteArray::fromHex("a9416d6572");
}

void TestMessageRouter::malformedChangesAreDropped()
{
    QFETCH(int, sub);
    QFETCH(QByteArray, body);
    Fixture f;
    const QList<AmpToneModel::EffectSlot> chain = f.model.effectSlots();
    const QString name = f.model.toneName();
    QSignalSpy stateChanged(&f.status, &ManagerStatus::stateChanged);
    QSignalSpy slotsChanged(&f.model, &AmpToneModel::effectSlotsChanged);
    f.message(0x03, quint8(sub), body);
    f.run(3.0);
    QCOMPARE(f.model.effectSlots(), chain);
    QCOMPARE(f.model.toneName(), name);
    // No signal may fire either, so a change followed by its undo would not pass.
    QCOMPARE(slotsChanged.size(), 0);
    QCOMPARE(stateChanged.size(), 0);
    // None of these may be logged as dropped by the decoder; the router alone must throw them
    // away.
    QVERIFY(f.logStore.named(u"decoder"_s, u"dropped"_s).isEmpty());
}

void TestMessageRouter::messagesOfOneNotificationAreHandledInOrder()
{
    // A plain fixture with no serial, so the tone answer below is what first makes contact.
    ConnectionPartsFixture f;
    f.reader.sendToneRequest();
    f.answer(SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40));
    QVERIFY(f.status.state().ampContactMade);
    const QString dspId = f.model.effectSlots().at(3).dspId;

    QSignalSpy stateChanged(&f.status, &ManagerStatus::stateChanged);
    // Two messages in one buffer, each with its own sequence number, set the same parameter to
    // different values.
    QByteArray both
        = SimulatedFrameWriter::message(f.nextSequence(), 0x03, 0x37, parameterBody(dspId, 0, 0.25f));
    both += SimulatedFrameWriter::message(f.nextSequence(), 0x03, 0x37, parameterBody(dspId, 0, 0.75f));
    f.router.handleNotifyData(both);
    // 0.75 can only be the result if the second message was applied after the first.
    QCOMPARE(f.model.effectSlots().at(3).params.at(0), 0.75f);
    // Contact was made with the first notification; later ones change no state.
    QCOMPARE(stateChanged.size(), 0);
    // The reader counts the data as received even though it was handed to the router directly.
    QVERIFY(f.reader.hasReceivedAnyData());
}

QTEST_GUILESS_MAIN(TestMessageRouter)
#include "tst_messagerouter.moc"
