// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpToneModel.h"
#include "ManualClock.h"
#include "ZozavParamSender.h"

#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Slot = AmpToneModel::EffectSlot;
using Chain = QList<Slot>;
using Key = ZozavParamSender::ParamKey;

// Needed so the enum can serve as a QTest data column.
Q_DECLARE_METATYPE(ZozavParamHealthEvent)

namespace {

// Builds a chain entry in the aggregate's field order. wire is the id the amp reports the effect
// under, when it differs from dspId.
Slot slot(const QString &dspId, bool active, QList<float> params, std::optional<QString> wire = std::nullopt)
{
    return Slot { dspId, std::move(wire), active, std::move(params) };
}

// Index 0 is the noise gate, 1 Booster (off), 2 Twin and 3 DelayMono. Tests index amp chains by
// these positions.
Chain liveChain()
{
    return {
        slot(u"bias.noisegate"_s, true, { 0.4f, 0.6f }),
        slot(u"Booster"_s, false, { 0.5f }),
        slot(u"Twin"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }),
        // Reported by the amp under its alias.
        slot(u"DelayMono"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }, u"DelayMW"_s),
    };
}

// The body of a parameter message as the amp expects it.
QByteArray paramBody(const QByteArray &id, quint8 index, QByteArray floatBytes, bool trailingZero = false)
{
    // Layout: a length byte, then 0xA0 plus the length, then the id, the parameter index, 0xCA and
    // four float bytes, optionally followed by one zero byte.
    QByteArray body;
    body.append(char(id.size())).append(char(0xA0 + id.size())).append(id);
    body.append(char(index)).append(char(0xCA)).append(floatBytes);
    if (trailingZero)
        body.append('\0');
    return body;
}

// Copies the IEEE-754 bits with memcpy and writes them most significant byte first, the order
// parameter bodies use.
QByteArray floatBytes(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((bits >> shift) & 0xFF));
    return out;
}

struct Sent
{
    // Clock time in seconds when the sender handed the command to the link.
    double at;
    quint8 cmd;
    quint8 sub;
    QByteArray body;
};

// A link that takes nothing in and reports the amp as connected and idle.
struct QuietLink final : ZozavEditLink
{
    // Discards everything, for tests that only build message bodies.
    void sendEditCommand(quint8, quint8, const QByteArray &) override { }
    void requestCurrentTone() override { }
    void reportEditHealth(ZozavParamHealthEvent) override { }
    bool isConnected() const override { return true; }
    bool isSendingTone() const override { return false; }
    float applyUserSettings(const QString &, int, float value) const override { return value; }
};

// A sender over a live chain, with everything it asks of the link recorded.
struct Fixture final : ZozavEditLink
{
    ManualClock clock;
    AmpToneModel model;
    std::unique_ptr<ZozavParamSender> sender;
    QList<Sent> sent;
    QList<ZozavParamHealthEvent> health;
    QList<double> toneRequests;
    // Tests flip these to make the sender see a dropped link or a tone send in progress.
    bool connected = true;
    bool sendingTone = false;
    // The user's settings as the live model applies them; none by default.
    std::function<float(const QString &, int, float)> userSettings
        = [](const QString &, int, float value) { return value; };

    Fixture()
    {
        model.load(u"Live"_s, liveChain(), true);
        // The sender keeps references to the model, the clock and this link. It is held by pointer
        // so destroyedSenderLeavesNoTimer can delete it before the clock.
        sender = std::make_unique<ZozavParamSender>(model, clock, *this);
    }

    // --- ZozavEditLink ---
    void sendEditCommand(quint8 cmd, quint8 sub, const QByteArray &body) override
    {
        sent.append({ clock.elapsed(), cmd, sub, body });
    }
    void requestCurrentTone() override { toneRequests.append(clock.elapsed()); }
    void reportEditHealth(ZozavParamHealthEvent event) override { health.append(event); }
    bool isConnected() const override { return connected; }
    bool isSendingTone() const override { return sendingTone; }
    float applyUserSettings(const QString &effectDspId, int paramIndex, float value) const override
    {
        return userSettings(effectDspId, paramIndex, value);
    }

    // Sub 0x04 filters parameter sends, 0x15 effect switches and 0x06 effect swaps.
    QList<Sent> sentWithSub(quint8 sub) const
    {
        QList<Sent> out;
        for (const auto &s : sent) {
            if (s.sub == sub)
                out.append(s);
        }
        return out;
    }

    // Edits one parameter, lets the verification read go out and the throttle
    // and grace period pass, and returns the chain as the live model holds it.
    Chain editAndWaitForRead(const QString &id, int index, float value)
    {
        // The model is changed first, so verification compares the amp against the edited value.
        model.setParameter(id, index, value);
        sender->sendParameter(id, index, value);
        clock.advance(ZozavParamSender::paramVerificationDelay);
        return model.effectSlots();
    }
};

} // namespace

class ParamSenderTest : public QObject
{
    Q_OBJECT

private slots:
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");

        ManualClock clock;
        AmpToneModel model;
        QuietLink link;
        ZozavParamSender plain(model, clock, link);
        ZozavParamSender zero(model, clock, link);
        zero.setAppendsTrailingZero(true);

        // Parameter bodies follow paramBody's layout, with 3 as the index.
        QTest::newRow("parameter") << *plain.makeParamData(u"Twin"_s, 3, 0.5f)
                                   << QByteArray::fromHex("04a4"
                                                          "5477696e"
                                                          "03"
                                                          "ca3f000000");
        // Index 255 is the largest that fits the index byte. The zero goes after the float.
        QTest::newRow("parameter, trailing zero") << *zero.makeParamData(u"Twin"_s, 255, 1.0f)
                                                  << QByteArray::fromHex("04a45477696e"
                                                                         "ff"
                                                                         "ca3f800000"
                                                                         "00");
        // The state byte follows the id with no index. The on and off rows end in C3 and C2.
        QTest::newRow("switch on") << *plain.makeToggleData(u"Twin"_s, true)
                                   << QByteArray::fromHex("04a45477696ec3");
        QTest::newRow("switch off, trailing zero")
            << *zero.makeToggleData(u"Twin"_s, false) << QByteArray::fromHex("04a45477696ec200");
        // A swap body is the two id encodings in a row. With the flag on, one zero goes at the
        // very end.
        QTest::newRow("swap") << *plain.makeSwapData(u"Twin"_s, u"Booster"_s)
                              << QByteArray::fromHex("04a45477696e"
                                                     "07a7426f6f73746572");
        QTest::newRow("swap, one trailing zero") << *zero.makeSwapData(u"Twin"_s, u"Booster"_s)
                                                 << QByteArray::fromHex("04a45477696e07a7426f6f7374657200");
    }

    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        QCOMPARE(body.toHex(' '), expected.toHex(' '));
    }

    void bodiesBeyondTheFormatAreRefused()
    {
        ManualClock clock;
        AmpToneModel model;
        QuietLink link;
        ZozavParamSender sender(model, clock, link);
        // 0xA0 + 95 = 0xFF is the largest length marker. 96 characters would need 0x100, so the
        // body is refused.
        const QString tooLong(96, u'x');
        QVERIFY(!sender.makeParamData(tooLong, 0, 0.5f));
        QVERIFY(!sender.makeToggleData(tooLong, true));
        QVERIFY(!sender.makeSwapData(u"Twin"_s, tooLong));
        // An index must fit one byte, so 256 and -1 are refused.
        QVERIFY(!sender.makeParamData(u"Twin"_s, 256, 0.5f));
        QVERIFY(!sender.makeParamData(u"Twin"_s, -1, 0.5f));
        QVERIFY(sender.makeParamData(QString(95, u'x'), 0, 0.5f));
    }

    void draggedSliderSendsFirstAndLatest()
    {
        Fixture f;
        // Three values 0.05 s apart on one parameter. The first goes at once, the next two are
        // held, and only the latest held value is sent.
        f.sender->sendParameter(u"Twin"_s, 2, 0.1f);
        f.clock.advance(0.05);
        f.sender->sendParameter(u"Twin"_s, 2, 0.2f);
        f.clock.advance(0.05);
        f.sender->sendParameter(u"Twin"_s, 2, 0.3f);
        f.clock.advance(1.0);

        const auto sent = f.sentWithSub(0x04);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).cmd, quint8(0x01));
        QCOMPARE(sent.at(0).at, 0.0);
        QCOMPARE(sent.at(0).body, paramBody("Twin", 2, floatBytes(0.1f)));
        QCOMPARE(sent.at(1).cmd, quint8(0x01));
        // The held value goes out 0.25 s after the first send, not at the time of either later
        // edit.
        QVERIFY(qAbs(sent.at(1).at - 0.25) < 1e-9);
        QCOMPARE(sent.at(1).body, paramBody("Twin", 2, floatBytes(0.3f)));
        QCOMPARE(f.sender->lastParamSendTime(Key { u"Twin"_s, 2 }), std::optional<double>(sent.at(1).at));

        // One verification read, 1.5 s after the last edit.
        QCOMPARE(f.toneRequests, QList<double>());
        f.clock.advance(0.6);
        QCOMPARE(f.toneRequests.size(), 1);
        // The last edit was at 0.10 s, so the read comes at 0.10 + 1.5 = 1.6 s.
        QVERIFY(qAbs(f.toneRequests.first() - 1.6) < 1e-9);
    }

    void throttleIsPerParameter()
    {
        Fixture f;
        f.sender->sendParameter(u"Twin"_s, 0, 0.1f);
        f.clock.advance(0.05);
        // A different index of the same effect is not held back by the send for index 0.
        f.sender->sendParameter(u"Twin"_s, 1, 0.2f);
        const auto sent = f.sentWithSub(0x04);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).at, 0.05);
        // A change 0.15 s after the last send goes at once.
        f.clock.advance(0.11);
        f.sender->sendParameter(u"Twin"_s, 0, 0.3f);
        QCOMPARE(f.sentWithSub(0x04).size(), 3);
        QVERIFY(!f.sender->hasPendingSend(Key { u"Twin"_s, 0 }));
    }

    void nothingForAMissingOrSwitchedOffEffect_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("switched off") << u"Booster"_s;
        QTest::newRow("not in the chain") << u"Phaser"_s;
    }

    void nothingForAMissingOrSwitchedOffEffect()
    {
        QFETCH(QString, id);
        Fixture f;
        // Booster is in the chain but switched off. Phaser is not in the chain at all. Either way
        // nothing is sent, tracked or read back.
        f.sender->sendParameter(id, 0, 0.7f);
        f.clock.advance(5);
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.sender->unverifiedParamEffects().isEmpty());
        QVERIFY(!f.sender->lastParamSendTime(Key { id, 0 }));
        QVERIFY(f.toneRequests.isEmpty());
    }

    void aliasFindsTheSlotAndIsSentAsGiven()
    {
        Fixture f;
        // DelayMW matches slot 3 through its wire id. The body and the unverified set keep the id
        // as the caller gave it.
        f.sender->sendParameter(u"DelayMW"_s, 1, 0.25f);
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sent.first().body, paramBody("DelayMW", 1, floatBytes(0.25f)));
        QVERIFY(f.sender->unverifiedParamEffects().contains(u"DelayMW"_s));
    }

    void switchingOffDropsThePendingDragSend()
    {
        Fixture f;
        f.sender->setAppendsTrailingZero(true);
        f.sender->sendParameter(u"Twin"_s, 0, 0.1f);
        f.clock.advance(0.05);
        f.sender->sendParameter(u"Twin"_s, 0, 0.2f);
        QVERIFY(f.sender->hasPendingSend(Key { u"Twin"_s, 0 }));
        // Switching off drops the held 0.2 value and forgets the throttle time for that parameter.
        f.sender->setEffectActive(u"Twin"_s, false);
        QVERIFY(!f.sender->hasPendingSend(Key { u"Twin"_s, 0 }));
        QVERIFY(!f.sender->lastParamSendTime(Key { u"Twin"_s, 0 }));
        f.clock.advance(1);

        QCOMPARE(f.sentWithSub(0x04).size(), 1);
        const auto toggles = f.sentWithSub(0x15);
        QCOMPARE(toggles.size(), 1);
        // The off state byte followed by the trailing zero, since the flag was set at the start.
        QCOMPARE(toggles.first().body, QByteArray::fromHex("04a45477696ec200"));
    }

    void swapDropsPendingSendsOfBothEffects()
    {
        Fixture f;
        f.sender->sendParameter(u"DelayMono"_s, 0, 0.1f);
        // The second value is held by the throttle, then dropped by the swap.
        f.sender->sendParameter(u"DelayMono"_s, 0, 0.2f);
        f.sender->sendEffectChange(u"DelayMono"_s, u"bias.reverb"_s);
        f.clock.advance(1);
        QCOMPARE(f.sentWithSub(0x04).size(), 1);
        QCOMPARE(f.sentWithSub(0x06).size(), 1);
        // Both the replaced id and the new id await verification.
        QCOMPARE(f.sender->unverifiedParamEffects(), (QSet<QString> { u"DelayMono"_s, u"bias.reverb"_s }));
    }

    void verificationOutcome_data()
    {
        QTest::addColumn<float>("ampOffset");
        QTest::addColumn<bool>("resent");
        QTest::addColumn<ZozavParamHealthEvent>("event");
        QTest::newRow("same") << 0.0f << false << ZozavParamHealthEvent::cleanOp;
        // Offsets of 0.005 and 0.02 put the tolerance between them.
        QTest::newRow("within tolerance") << 0.005f << false << ZozavParamHealthEvent::cleanOp;
        QTest::newRow("beyond tolerance") << 0.02f << true << ZozavParamHealthEvent::desynced;
    }

    void verificationOutcome()
    {
        QFETCH(float, ampOffset);
        QFETCH(bool, resent);
        QFETCH(ZozavParamHealthEvent, event);

        Fixture f;
        f.sender->setAppendsTrailingZero(true);
        Chain amp = f.editAndWaitForRead(u"Twin"_s, 3, 0.8f);
        QCOMPARE(f.toneRequests.size(), 1);
        amp[2].params[3] += ampOffset;
        f.sent.clear();

        // Amp slot 2 is Twin, and params[3] is the edited parameter.
        f.sender->verify(amp);
        QCOMPARE(f.health, QList<ZozavParamHealthEvent> { event });
        QVERIFY(f.sender->unverifiedParamEffects().isEmpty());
        if (resent) {
            // The model's value, sent once, not the amp's.
            QCOMPARE(f.sent.size(), 1);
            QCOMPARE(f.sent.first().sub, quint8(0x04));
            QCOMPARE(f.sent.first().body, paramBody("Twin", 3, floatBytes(0.8f), true));
        } else {
            QVERIFY(f.sent.isEmpty());
        }
        // The re-send does not count as an edit: nothing more is verified.
        f.clock.advance(10);
        QCOMPARE(f.toneRequests.size(), 1);
        f.sender->verify(amp);
        QCOMPARE(f.health.size(), 1);
    }

    void everyCleanVerificationReportsOnce()
    {
        Fixture f;
        for (int cycle = 1; cycle <= 3; ++cycle) {
            const Chain amp = f.editAndWaitForRead(u"Twin"_s, 0, 0.1f * float(cycle));
            f.sender->verify(amp);
            // Only the first reply to a read reports. The health list grows by exactly one per
            // cycle.
            f.sender->verify(amp); // a second reply to the same read
            QCOMPARE(f.health, QList<ZozavParamHealthEvent>(cycle, ZozavParamHealthEvent::cleanOp));
        }
        QCOMPARE(f.toneRequests.size(), 3);
    }

    void emptyReadBackCountsAsClean()
    {
        Fixture f;
        f.sender->sendParameter(u"Twin"_s, 0, 0.9f);
        f.sender->setEffectActive(u"DelayMono"_s, false);
        // Called at once with no read issued. An empty chain leaves nothing to compare, so both
        // pending effects are cleared as clean.
        f.sender->verify({});
        QCOMPARE(f.health, QList<ZozavParamHealthEvent> { ZozavParamHealthEvent::cleanOp });
        QVERIFY(f.sender->unverifiedParamEffects().isEmpty());
    }

    void recentEditIsDeferredNotCorrected()
    {
        Fixture f;
        Chain amp = f.editAndWaitForRead(u"Twin"_s, 0, 0.9f);
        // The amp disagrees on the edited parameter, but a newer edit to Twin lands before the
        // reply is handled.
        amp[2].params[0] = 0.1f;
        // The user moves the knob again while the read is on its way.
        f.sender->sendParameter(u"Twin"_s, 1, 0.7f);
        f.model.setParameter(u"Twin"_s, 1, 0.7f);
        f.clock.advance(0.5);
        f.sent.clear();

        // Twin was last edited 0.5 s before this reply. The mismatch is not corrected, nothing is
        // reported, and Twin stays unverified.
        f.sender->verify(amp);
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.health.isEmpty());
        QCOMPARE(f.sender->unverifiedParamEffects(), QSet<QString> { u"Twin"_s });
        // Verification again 1.5 s later.
        f.clock.advance(1.49);
        QCOMPARE(f.toneRequests.size(), 1);
        f.clock.advance(0.02);
        QCOMPARE(f.toneRequests.size(), 2);
    }

    void correctionWinsOverDeferral()
    {
        Fixture f;
        f.sender->sendParameter(u"Twin"_s, 0, 0.1f);
        f.clock.advance(2.0);
        f.sender->sendParameter(u"DelayMono"_s, 0, 0.1f);
        f.clock.advance(0.5);
        // Starts from the model so only the two planted values differ.
        Chain amp = f.model.effectSlots();
        amp[2].params[0] = 0.9f; // Twin, edited 2.5 s ago: corrected
        amp[3].params[0] = 0.9f; // DelayMono, edited 0.5 s ago: deferred
        f.sent.clear();

        f.sender->verify(amp);
        // Only Twin is corrected. One desynced report and an empty unverified set show the
        // deferred DelayMono is dropped along with it.
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sent.first().body, paramBody("Twin", 0, floatBytes(0.1f)));
        QCOMPARE(f.health, QList<ZozavParamHealthEvent> { ZozavParamHealthEvent::desynced });
        QVERIFY(f.sender->unverifiedParamEffects().isEmpty());
    }

    void onlyEditedEffectsAreChecked()
    {
        Fixture f;
        // Only Twin was edited, and the amp chain comes from the model, so Twin matches.
        Chain amp = f.editAndWaitForRead(u"Twin"_s, 0, 0.1f);
        amp[3].params[0] = 0.9f; // DelayMono differs but was not edited
        amp[0].params[0] = 0.0f; // the noise gate differs but was not edited
        f.sent.clear();
        f.sender->verify(amp);
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.health, QList<ZozavParamHealthEvent> { ZozavParamHealthEvent::cleanOp });
    }

    void expectedValueFollowsUserSettings_data()
    {
        QTest::addColumn<bool>("gateOptionOn");
        QTest::addColumn<ZozavParamHealthEvent>("event");
        QTest::newRow("option on") << true << ZozavParamHealthEvent::cleanOp;
        QTest::newRow("option off") << false << ZozavParamHealthEvent::desynced;
    }

    void expectedValueFollowsUserSettings()
    {
        QFETCH(bool, gateOptionOn);
        QFETCH(ZozavParamHealthEvent, event);

        Fixture f;
        // Under the option the live model holds 0.0 for the noise gate's
        // first two parameters, whatever the amp reports for them.
        if (gateOptionOn) {
            // The amp's 0.5 values pass through this lambda and come out as 0.0, equal to the
            // model.
            f.userSettings = [](const QString &id, int index, float value) {
                return id == u"bias.noisegate"_s && index < 2 ? 0.0f : value;
            };
        }
        f.model.setParameter(u"bias.noisegate"_s, 0, 0.0f);
        f.model.setParameter(u"bias.noisegate"_s, 1, 0.0f);
        // Switching the gate on marks it for verification, even though no parameter was sent
        // through the sender.
        f.sender->setEffectActive(u"bias.noisegate"_s, true);
        f.clock.advance(2);
        Chain amp = f.model.effectSlots();
        amp[0].params = { 0.5f, 0.5f };
        f.sent.clear();
        f.sender->verify(amp);
        QCOMPARE(f.health, QList<ZozavParamHealthEvent> { event });
        // Without the option both gate parameters differ from the model, and each is re-sent once.
        QCOMPARE(f.sent.size(), gateOptionOn ? 0 : 2);
    }

    void verificationWaitsForLinkAndToneSend()
    {
        Fixture f;
        f.sendingTone = true;
        f.sender->sendParameter(u"Twin"_s, 0, 0.5f);
        // The read is due at 1.5 s but is held while a tone is being sent, and stays armed.
        f.clock.advance(1.5);
        QVERIFY(f.toneRequests.isEmpty());
        QVERIFY(f.sender->isVerificationArmed());
        f.sendingTone = false;
        f.clock.advance(1.5);
        // The held read goes out at 3.0 s, on the sender's next check, rather than at the moment
        // the flag clears.
        QCOMPARE(f.toneRequests, QList<double> { 3.0 });

        // Not connected: skipped, the effect stays unverified until the next edit.
        f.sender->verify(f.model.effectSlots());
        f.connected = false;
        f.sender->sendParameter(u"Twin"_s, 1, 0.5f);
        f.clock.advance(5);
        QCOMPARE(f.toneRequests.size(), 1);
        QVERIFY(!f.sender->isVerificationArmed());
        QCOMPARE(f.sender->unverifiedParamEffects(), QSet<QString> { u"Twin"_s });
    }

    void cancelAllDropsEverything()
    {
        Fixture f;
        f.sender->sendParameter(u"Twin"_s, 0, 0.1f);
        f.sender->sendParameter(u"Twin"_s, 0, 0.2f);
        // Drops the held 0.2 value, the armed read, the unverified set and the throttle times.
        f.sender->cancelAll();
        f.clock.advance(5);
        QCOMPARE(f.sent.size(), 1);
        QVERIFY(f.toneRequests.isEmpty());
        QVERIFY(f.sender->unverifiedParamEffects().isEmpty());
        QVERIFY(!f.sender->lastParamSendTime(Key { u"Twin"_s, 0 }));
        // With the throttle forgotten the next change goes at once.
        f.sender->sendParameter(u"Twin"_s, 0, 0.3f);
        QCOMPARE(f.sent.size(), 2);
    }

    void destroyedSenderLeavesNoTimer()
    {
        Fixture f;
        f.sender->sendParameter(u"Twin"_s, 0, 0.1f);
        f.sender->sendParameter(u"Twin"_s, 0, 0.2f);
        // Destroying the sender removes every timer it set on the clock. The held value is never
        // sent.
        f.sender.reset();
        // Advancing the clock afterwards must not call into the deleted sender.
        QCOMPARE(f.clock.pendingCount(), 0);
        f.clock.advance(5);
        QCOMPARE(f.sent.size(), 1);
    }
};

QTEST_GUILESS_MAIN(ParamSenderTest)
#include "tst_paramsender.moc"
