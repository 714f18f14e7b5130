// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManagerState.h"

#include <QTest>

// Readable failures for QCOMPARE.
char *toString(const ManagerState &state)
{
    // QCOMPARE prints both sides on a mismatch through a free toString overload; qstrdup allocates
    // with new[], which QTest releases with delete[]. The contact flag is appended because
    // description() leaves it out, so two states that differ only in contact would otherwise print
    // identically.
    return qstrdup(qPrintable(state.description() + QStringLiteral(" contact=")
        + (state.ampContactMade ? QStringLiteral("true") : QStringLiteral("false"))));
}
// Printable form of a connection state for failing QCOMPARE calls.
char *toString(const ZozavConnectionState &state)
{
    return qstrdup(qPrintable(state.description()));
}
// Printable form of a transfer state for failing QCOMPARE calls.
char *toString(const ToneTransferState &state)
{
    return qstrdup(qPrintable(state.description()));
}

namespace {

using Conn = ZozavConnectionState;
using ConnEvent = ZozavBLEConnectionEvent;
using Event = ZozavBLEManagerEvent;
using Transfer = ToneTransferState;

// Two distinct tone ids. Tests only rely on them differing, and on the exact uppercase text each
// produces in the description rows.
const QUuid toneA = QUuid::fromString(QStringLiteral("6f1c2b3a-1d2e-4f50-9a8b-7c6d5e4f3a2b"));
const QUuid toneB = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000b2"));

// Builds a state field by field. The defaults are the transfer, amp and contact values that
// initialValue checks initial() to have, so make(Conn::disconnected()) carries the same four
// values as initial().
ManagerState make(Conn connection, Transfer transfer = Transfer::idle(),
    AmpViewState amp = AmpViewState::Empty, bool contact = false)
{
    // Default-constructed, then every checked field is assigned explicitly.
    ManagerState state;
    state.connection = std::move(connection);
    state.transfer = std::move(transfer);
    state.amp = amp;
    state.ampContactMade = contact;
    return state;
}

// A state whose session fields all differ from the initial ones, so that
// clearing is visible.
ManagerState busy(Conn connection)
{
    // awaitingTonePayload, Loaded and true each differ from the defaults idle, Empty and false. A
    // cleared row then shows up as make(to), and a kept row as busy(to).
    return make(std::move(connection), Transfer::awaitingTonePayload(), AmpViewState::Loaded, true);
}

// Folds the events left to right, each reduce starting from the previous result. Order matters:
// toneSendDispatched only moves a transfer that toneSendStarted has already put in sending.
ManagerState reduceAll(ManagerState state, const QList<Event> &events)
{
    for (const Event &event : events)
        state = ManagerState::reduce(state, event);
    return state;
}

} // namespace

// Needed so AmpViewState can be a QTest column type and a QFETCH type in transferTable.
Q_DECLARE_METATYPE(AmpViewState)

class TestManagerState : public QObject
{
    Q_OBJECT

private slots:
    // Scenario slots walk realistic event sequences one step at a time.
    void initialValue();
    void scanConnectSendAndAcknowledge();
    void sendThatTimesOut();
    void rememberedAmpReconnects();
    void toneReadAndTeardown();

    // Each _data slot fills rows that the slot of the same name fetches; QTest runs that slot once
    // per row and tags failures with the row name.
    void connectionTable_data();
    void connectionTable();
    void transferTable_data();
    void transferTable();
    void eventsThatDoNotApply_data();
    void eventsThatDoNotApply();
    void toneSendStartedNeedsConnectedAndFreeTransfer_data();
    void toneSendStartedNeedsConnectedAndFreeTransfer();
    void contactAndSnapshotFollowTheLink_data();
    void contactAndSnapshotFollowTheLink();
    void resetFromAnyState_data();
    void resetFromAnyState();
    void payloadEvents_data();
    void payloadEvents();

    // Pins the exact text of every description() and the field-by-field behaviour of operator==.
    void descriptions_data();
    void descriptions();
    void equality();
};

void TestManagerState::initialValue()
{
    const ManagerState &initial = ManagerState::initial();
    QCOMPARE(initial.connection, Conn::disconnected());
    QCOMPARE(initial.transfer, Transfer::idle());
    QCOMPARE(initial.amp, AmpViewState::Empty);
    QCOMPARE(initial.ampContactMade, false);
    // initial() hands back a reference to one shared object, so the address is the same on every
    // call.
    QCOMPARE(&ManagerState::initial(), &initial);
    // A disconnect on a state that is already initial leaves it equal to initial.
    QCOMPARE(ManagerState::reduce(initial, Event::connection(ConnEvent::disconnected())), initial);
}

void TestManagerState::scanConnectSendAndAcknowledge()
{
    ManagerState state = ManagerState::initial();
    // Assigns and returns the new state, so each QCOMPARE checks the state after that event and
    // the next step starts from it.
    const auto step = [&state](const Event &event) { return state = ManagerState::reduce(state, event); };

    // From disconnected, scanStarted gives scanning with the transfer, amp and contact still at
    // their defaults.
    QCOMPARE(step(Event::connection(ConnEvent::scanStarted())), make(Conn::scanning()));
    // The requested name is carried into connecting.
    QCOMPARE(step(Event::connection(ConnEvent::connectRequested(QStringLiteral("Zozav 2")))),
        make(Conn::connecting(QStringLiteral("Zozav 2"))));
    // The connected peripheral's own name replaces the listed one.
    QCOMPARE(step(Event::connection(ConnEvent::peripheralConnected(QStringLiteral("Zozav 2 Stage")))),
        make(Conn::connecting(QStringLiteral("Zozav 2 Stage"))));
    // characteristicsReady promotes connecting to connected and keeps the name adopted from the
    // peripheral.
    QCOMPARE(step(Event::connection(ConnEvent::characteristicsReady())),
        make(Conn::connected(QStringLiteral("Zozav 2 Stage"))));
    // First data sets only the contact flag; the amp stays Empty until a parsed snapshot arrives.
    QCOMPARE(step(Event::ampFirstDataReceived()),
        make(Conn::connected(QStringLiteral("Zozav 2 Stage")), Transfer::idle(), AmpViewState::Empty, true));
    // A parsed snapshot while connected marks the amp Loaded; contact stays true.
    QCOMPARE(step(Event::ampSnapshotReceived(true)),
        make(Conn::connected(QStringLiteral("Zozav 2 Stage")), Transfer::idle(), AmpViewState::Loaded, true));

    // From here on most checks look only at transfer, since the link, amp and contact are not
    // expected to move.
    const Conn connected = Conn::connected(QStringLiteral("Zozav 2 Stage"));
    // Connected with an idle transfer, so the send starts and records the tone id.
    QCOMPARE(step(Event::toneSendStarted(toneA)).transfer, Transfer::sending(toneA));
    // Parameter traffic during a send leaves everything as it is.
    QCOMPARE(step(Event::appParamChangeSent(QStringLiteral("amp.plexi"), 0, 0.5f)).transfer,
        Transfer::sending(toneA));
    // The send path runs sending, then awaitingPresetAck, then awaitingTonePayload, then idle.
    // Each event only advances from the state just before it, as transferTable spells out.
    QCOMPARE(step(Event::toneSendDispatched()).transfer, Transfer::awaitingPresetAck());
    QCOMPARE(step(Event::toneSendPresetAckReceived()).transfer, Transfer::awaitingTonePayload());
    // A parsed payload ends the send in idle. The amp was already Loaded, so the whole state
    // returns to the connected snapshot-loaded state.
    QCOMPARE(step(Event::tonePayloadReceived(true)),
        make(connected, Transfer::idle(), AmpViewState::Loaded, true));
    // A late finish from the uploader changes nothing any more.
    QCOMPARE(step(Event::toneSendFinished()), make(connected, Transfer::idle(), AmpViewState::Loaded, true));
}

void TestManagerState::sendThatTimesOut()
{
    const Conn connected = Conn::connected(QStringLiteral("Zozav GO"));
    // The amp is loaded and contact made, so the check after the timeout proves that only the
    // transfer was reset.
    const ManagerState start = make(connected, Transfer::idle(), AmpViewState::Loaded, true);

    // A send may start without a tone id (nullopt), and it still advances through dispatch.
    ManagerState state
        = reduceAll(start, { Event::toneSendStarted(std::nullopt), Event::toneSendDispatched() });
    QCOMPARE(state.transfer, Transfer::awaitingPresetAck());
    // The timeout drops awaitingPresetAck back to idle and leaves the link, amp and contact
    // untouched, so the result equals start exactly.
    state = ManagerState::reduce(state, Event::toneSendTimedOut());
    QCOMPARE(state, start);
    // An acknowledgement after the give-up is ignored.
    QCOMPARE(ManagerState::reduce(state, Event::toneSendPresetAckReceived()), start);

    // The watchdog ends the send from each of the three sending states.
    for (const Transfer &transfer :
        { Transfer::sending(toneB), Transfer::awaitingPresetAck(), Transfer::awaitingTonePayload() }) {
        // Only the transfer is compared; every sending-family state goes straight to idle on
        // timeout.
        QCOMPARE(ManagerState::reduce(make(connected, transfer), Event::toneSendTimedOut()).transfer,
            Transfer::idle());
    }
}

void TestManagerState::rememberedAmpReconnects()
{
    const QString name = QStringLiteral("Zozav 40");
    // From disconnected, a saved amp becoming available moves to waitingForAmp with that name and
    // nothing else changed.
    ManagerState state = ManagerState::reduce(
        ManagerState::initial(), Event::connection(ConnEvent::savedAmpAvailable(name)));
    QCOMPARE(state, make(Conn::waitingForAmp(name)));

    // Unlike connecting, waitingForAmp accepts first data and snapshots (see
    // contactAndSnapshotFollowTheLink), so contact and Loaded are both set.
    state = reduceAll(state, { Event::ampFirstDataReceived(), Event::ampSnapshotReceived(true) });
    QCOMPARE(state, make(Conn::waitingForAmp(name), Transfer::idle(), AmpViewState::Loaded, true));

    // The did-connect callback does not rename or clear a waiting state.
    state = ManagerState::reduce(
        state, Event::connection(ConnEvent::peripheralConnected(QStringLiteral("Other"))));
    // The contact and loaded amp survive, showing the ignored event also did not clear the
    // session.
    QCOMPARE(state, make(Conn::waitingForAmp(name), Transfer::idle(), AmpViewState::Loaded, true));

    // Straight to connected, keeping the name and the session fields.
    state = ManagerState::reduce(state, Event::connection(ConnEvent::characteristicsReady()));
    // The reconnect skips connecting entirely: waitingForAmp goes directly to connected with the
    // same name.
    QCOMPARE(state, make(Conn::connected(name), Transfer::idle(), AmpViewState::Loaded, true));
}

void TestManagerState::toneReadAndTeardown()
{
    const Conn connected = Conn::connected(QStringLiteral("Zozav 2"));
    // A refresh can be scheduled only from an idle transfer, as transferTable shows.
    ManagerState state = ManagerState::reduce(make(connected), Event::toneRefreshScheduled());
    QCOMPARE(state.transfer, Transfer::refreshing());
    // A send may start while a read is pending.
    QCOMPARE(ManagerState::reduce(state, Event::toneSendStarted(toneA)).transfer, Transfer::sending(toneA));

    // An unparsed payload still ends the refresh in idle, but without marking the amp Loaded; the
    // result is the bare connected state.
    state = ManagerState::reduce(state, Event::tonePayloadReceived(false));
    QCOMPARE(state, make(connected)); // idle again, but not loaded

    // Each of the three teardown events returns a fully busy connected state to exactly initial(),
    // clearing the transfer, amp and contact along with the link.
    for (const ConnEvent &teardown :
        { ConnEvent::connectionFailed(), ConnEvent::disconnected(), ConnEvent::bluetoothUnavailable() }) {
        QCOMPARE(ManagerState::reduce(busy(connected), Event::connection(teardown)), ManagerState::initial());
    }
}

void TestManagerState::connectionTable_data()
{
    // cleared says whether the session fields (transfer, amp, contact) are reset to defaults. It
    // is independent of whether the connection itself changes.
    QTest::addColumn<ZozavConnectionState>("from");
    QTest::addColumn<ZozavBLEConnectionEvent>("event");
    QTest::addColumn<ZozavConnectionState>("to");
    QTest::addColumn<bool>("cleared");

    const QString n = QStringLiteral("Amp N");
    const QString m = QStringLiteral("Amp M");
    // The five source states in a fixed order. Every results list passed to add must follow this
    // order, because entry i is paired with froms[i].
    const QList<std::pair<const char *, Conn>> froms = {
        { "waitingForAmp", Conn::waitingForAmp(n) },
        { "connecting", Conn::connecting(n) },
        { "connected", Conn::connected(n) },
        { "disconnected", Conn::disconnected() },
        { "scanning", Conn::scanning() },
    };
    // Adds one row per source state, tagged like "scanStarted from connected". results needs
    // exactly one entry per source state.
    const auto add
        = [&](const char *eventName, const ConnEvent &event, const QList<std::pair<Conn, bool>> &results) {
              for (int i = 0; i < froms.size(); ++i) {
                  QTest::addRow("%s from %s", eventName, froms[i].first)
                      << froms[i].second << event << results[i].first << results[i].second;
              }
          };
    // Expected states that keep the original name n, as opposed to the event's name m.
    const Conn waitingN = Conn::waitingForAmp(n), connectingN = Conn::connecting(n),
               connectedN = Conn::connected(n);
    const Conn off = Conn::disconnected(), scan = Conn::scanning();

    // Only disconnected adopts the saved name m. Connecting and scanning keep their connection but
    // clear the session; for example, from connecting(N) the row expects make(connecting(N)), with
    // idle, Empty and false. Waiting and connected keep everything.
    add("savedAmpAvailable", ConnEvent::savedAmpAvailable(m),
        { { waitingN, false }, { connectingN, true }, { connectedN, false },
            { Conn::waitingForAmp(m), false }, { scan, true } });
    // A connect request wins from every state: connecting(m) with the session cleared.
    add("connectRequested", ConnEvent::connectRequested(m),
        { { Conn::connecting(m), true }, { Conn::connecting(m), true }, { Conn::connecting(m), true },
            { Conn::connecting(m), true }, { Conn::connecting(m), true } });
    // Only connecting takes the peripheral's name. Waiting and connected are kept whole, while
    // disconnected and scanning keep their connection and clear the session.
    add("peripheralConnected", ConnEvent::peripheralConnected(m),
        { { waitingN, false }, { Conn::connecting(m), true }, { connectedN, false }, { off, true },
            { scan, true } });
    // A scan start always lands in scanning and clears the session.
    add("scanStarted", ConnEvent::scanStarted(),
        { { scan, true }, { scan, true }, { scan, true }, { scan, true }, { scan, true } });
    // Stopping a scan turns scanning into disconnected. A connecting state survives but loses its
    // session fields, while waiting and connected are untouched.
    add("scanStopped", ConnEvent::scanStopped(),
        { { waitingN, false }, { connectingN, true }, { connectedN, false }, { off, true }, { off, true } });
    // Waiting, connecting and connected all become connected(N) and keep the session. Disconnected
    // and scanning ignore the link but clear the session.
    add("characteristicsReady", ConnEvent::characteristicsReady(),
        { { connectedN, false }, { connectedN, false }, { connectedN, false }, { off, true },
            { scan, true } });
    for (const auto &[name, teardown] : { std::pair { "connectionFailed", ConnEvent::connectionFailed() },
             std::pair { "disconnected", ConnEvent::disconnected() },
             std::pair { "bluetoothUnavailable", ConnEvent::bluetoothUnavailable() } }) {
        // Every teardown event leads to disconnected with a cleared session from every source
        // state.
        add(name, teardown, { { off, true }, { off, true }, { off, true }, { off, true }, { off, true } });
    }
}

void TestManagerState::connectionTable()
{
    QFETCH(ZozavConnectionState, from);
    QFETCH(ZozavBLEConnectionEvent, event);
    QFETCH(ZozavConnectionState, to);
    QFETCH(bool, cleared);

    // Starting from busy makes any clearing visible. Expected is make(to) for cleared rows and
    // busy(to) otherwise.
    const ManagerState before = busy(from);
    const ManagerState expected = cleared ? make(to) : busy(to);
    // The connection sub-reducer called directly and the top-level reduce with a wrapped event
    // must agree on every row.
    QCOMPARE(ManagerState::reduceConnection(before, event), expected);
    QCOMPARE(ManagerState::reduce(before, Event::connection(event)), expected);
}

void TestManagerState::transferTable_data()
{
    QTest::addColumn<ToneTransferState>("from");
    QTest::addColumn<ZozavBLEManagerEvent>("event");
    QTest::addColumn<ToneTransferState>("to");
    // The amp expected after the event. Rows always start from Empty, so Loaded means this event
    // loaded it.
    QTest::addColumn<AmpViewState>("amp");

    // Source transfer states in the order each results list must follow.
    const QList<std::pair<const char *, Transfer>> froms = {
        { "sending", Transfer::sending(toneA) },
        { "idle", Transfer::idle() },
        { "awaitingPresetAck", Transfer::awaitingPresetAck() },
        { "awaitingTonePayload", Transfer::awaitingTonePayload() },
        { "refreshing", Transfer::refreshing() },
    };
    const AmpViewState empty = AmpViewState::Empty, loaded = AmpViewState::Loaded;
    // nullopt means "unchanged".
    const auto add = [&](const char *eventName, const Event &event,
                         const QList<std::optional<Transfer>> &results, bool loads) {
        for (int i = 0; i < froms.size(); ++i) {
            const bool changes = results[i].has_value();
            QTest::addRow("%s from %s", eventName, froms[i].first)
                << froms[i].second << event << results[i].value_or(froms[i].second)
                << (changes && loads ? loaded : empty);
        }
    };
    const auto same = std::optional<Transfer>();
    const auto idle = std::optional<Transfer>(Transfer::idle());

    // Dispatch only advances a transfer that is in sending.
    add("toneSendDispatched", Event::toneSendDispatched(),
        { Transfer::awaitingPresetAck(), same, same, same, same }, false);
    // The preset acknowledgement only advances awaitingPresetAck.
    add("toneSendPresetAckReceived", Event::toneSendPresetAckReceived(),
        { same, same, Transfer::awaitingTonePayload(), same, same }, false);
    // Finish and timeout end any of the three send states, but leave idle and refreshing alone.
    add("toneSendFinished", Event::toneSendFinished(), { idle, same, idle, idle, same }, false);
    add("toneSendTimedOut", Event::toneSendTimedOut(), { idle, same, idle, idle, same }, false);
    // A refresh is scheduled only from idle.
    add("toneRefreshScheduled", Event::toneRefreshScheduled(),
        { same, Transfer::refreshing(), same, same, same }, false);
    // A payload ends awaitingPresetAck, awaitingTonePayload or refreshing in idle, but not
    // sending. Only a parsed payload marks the amp Loaded.
    add("tonePayloadReceived parsed", Event::tonePayloadReceived(true), { same, same, idle, idle, idle },
        true);
    add("tonePayloadReceived unparsed", Event::tonePayloadReceived(false), { same, same, idle, idle, idle },
        false);
}

void TestManagerState::transferTable()
{
    QFETCH(ToneTransferState, from);
    QFETCH(ZozavBLEManagerEvent, event);
    QFETCH(ToneTransferState, to);
    QFETCH(AmpViewState, amp);

    // Transfer events neither look at nor touch the link: the same result
    // while connecting (where a snapshot would be ignored) as while connected.
    for (const Conn &connection :
        { Conn::connected(QStringLiteral("Zozav 2")), Conn::connecting(QStringLiteral("x")) }) {
        // Contact starts true and must stay true; the connection is copied unchanged into
        // expected.
        const ManagerState before = make(connection, from, AmpViewState::Empty, true);
        const ManagerState expected = make(connection, to, amp, true);
        QCOMPARE(ManagerState::reduceTransfer(before, event), expected);
        QCOMPARE(ManagerState::reduce(before, event), expected);
    }
}

void TestManagerState::eventsThatDoNotApply_data()
{
    QTest::addColumn<ManagerState>("state");
    QTest::addColumn<ZozavBLEManagerEvent>("event");

    const Conn connected = Conn::connected(QStringLiteral("Zozav 2"));
    // States that cover the main link states and several transfer states.
    const QList<std::pair<const char *, ManagerState>> states = {
        { "initial", ManagerState::initial() },
        { "scanning", make(Conn::scanning()) },
        { "connecting", make(Conn::connecting(QStringLiteral("Zozav 2"))) },
        { "connected sending", make(connected, Transfer::sending(toneA), AmpViewState::Loaded, true) },
        { "waiting refreshing",
            make(Conn::waitingForAmp(QStringLiteral("Zozav 2")), Transfer::refreshing()) },
    };
    // App-side and hardware-side parameter and effect events.
    const QList<std::pair<const char *, Event>> appAndHardware = {
        { "appParamChangeSent", Event::appParamChangeSent(QStringLiteral("fx.delay"), 2, 0.25f) },
        { "appEffectToggled", Event::appEffectToggled(QStringLiteral("fx.delay"), true) },
        { "hardwareParamChangeReceived",
            Event::hardwareParamChangeReceived(QStringLiteral("amp.plexi"), 1, 7.5f) },
        { "hardwareEffectToggledReceived",
            Event::hardwareEffectToggledReceived(QStringLiteral("fx.delay"), false) },
        { "hardwareEffectSwappedReceived",
            Event::hardwareEffectSwappedReceived(QStringLiteral("fx.delay"), QStringLiteral("fx.reverb")) },
    };
    // A cross product of 25 rows. Parameter and effect traffic leaves every one of these states
    // unchanged.
    for (const auto &[stateName, state] : states)
        for (const auto &[eventName, event] : appAndHardware)
            QTest::addRow("%s in %s", eventName, stateName) << state << event;

    // Events that only act in other states.
    QTest::newRow("second toneSendStarted keeps the first tone")
        << make(connected, Transfer::sending(toneA)) << Event::toneSendStarted(toneB);
    // A send that is already waiting for its acknowledgement is not restarted by a second start.
    QTest::newRow("toneSendStarted while awaiting ack")
        << make(connected, Transfer::awaitingPresetAck()) << Event::toneSendStarted(toneB);
    // A payload with no read or send outstanding, or during the sending phase, does nothing, not
    // even loading the amp.
    QTest::newRow("tonePayloadReceived while idle") << make(connected) << Event::tonePayloadReceived(true);
    QTest::newRow("tonePayloadReceived while sending")
        << make(connected, Transfer::sending(toneA)) << Event::tonePayloadReceived(true);
    QTest::newRow("toneRefreshScheduled while refreshing")
        << make(connected, Transfer::refreshing()) << Event::toneRefreshScheduled();
    QTest::newRow("toneSendFinished while refreshing")
        << make(connected, Transfer::refreshing()) << Event::toneSendFinished();
    // Even while connected, an unparsed snapshot leaves the amp Empty.
    QTest::newRow("ampSnapshotReceived unparsed") << make(connected) << Event::ampSnapshotReceived(false);
    QTest::newRow("ampSnapshotReceived while scanning")
        << make(Conn::scanning()) << Event::ampSnapshotReceived(true);
    QTest::newRow("ampFirstDataReceived while connecting")
        << make(Conn::connecting(QStringLiteral("Zozav 2"))) << Event::ampFirstDataReceived();
    // busy is used here so that any unwanted clearing of the session fields would show.
    QTest::newRow("scanStopped while connected")
        << busy(connected) << Event::connection(ConnEvent::scanStopped());
    QTest::newRow("savedAmpAvailable while waiting")
        << busy(Conn::waitingForAmp(QStringLiteral("Zozav 2")))
        << Event::connection(ConnEvent::savedAmpAvailable(QStringLiteral("Other")));
    QTest::newRow("characteristicsReady while connected")
        << busy(connected) << Event::connection(ConnEvent::characteristicsReady());
    QTest::newRow("disconnected on the initial state")
        << ManagerState::initial() << Event::connection(ConnEvent::disconnected());
}

void TestManagerState::eventsThatDoNotApply()
{
    QFETCH(ManagerState, state);
    QFETCH(ZozavBLEManagerEvent, event);
    // Each row passes only if the event leaves the whole state, contact flag included, exactly as
    // it was.
    QCOMPARE(ManagerState::reduce(state, event), state);
}

void TestManagerState::toneSendStartedNeedsConnectedAndFreeTransfer_data()
{
    QTest::addColumn<ManagerState>("state");
    QTest::addColumn<bool>("starts");

    const QString name = QStringLiteral("Zozav 2");
    // A start is allowed from a connected link whose transfer is idle or refreshing; a pending
    // refresh is replaced by sending.
    QTest::newRow("connected idle") << make(Conn::connected(name)) << true;
    QTest::newRow("connected refreshing") << make(Conn::connected(name), Transfer::refreshing()) << true;
    // A send in progress, even one waiting only for its payload, blocks a new start.
    QTest::newRow("connected awaitingTonePayload")
        << make(Conn::connected(name), Transfer::awaitingTonePayload()) << false;
    // Every link state other than connected rejects a start, idle transfer or not.
    QTest::newRow("waitingForAmp idle") << make(Conn::waitingForAmp(name)) << false;
    QTest::newRow("connecting idle") << make(Conn::connecting(name)) << false;
    QTest::newRow("disconnected idle") << make(Conn::disconnected()) << false;
    QTest::newRow("scanning idle") << make(Conn::scanning()) << false;
}

void TestManagerState::toneSendStartedNeedsConnectedAndFreeTransfer()
{
    QFETCH(ManagerState, state);
    QFETCH(bool, starts);

    // Checked both with a tone id and without one, so the optional id is only stored, never
    // needed.
    for (const std::optional<QUuid> &id : { std::optional<QUuid>(toneA), std::optional<QUuid>() }) {
        ManagerState expected = state;
        // Only the transfer moves; link, amp and contact are copied from the input.
        if (starts)
            expected.transfer = Transfer::sending(id);
        QCOMPARE(ManagerState::reduce(state, Event::toneSendStarted(id)), expected);
    }
}

void TestManagerState::contactAndSnapshotFollowTheLink_data()
{
    QTest::addColumn<ZozavConnectionState>("connection");
    QTest::addColumn<bool>("applies");

    // Contact and snapshots apply while waitingForAmp or connected, and are ignored in the other
    // three link states.
    QTest::newRow("waitingForAmp") << Conn::waitingForAmp(QStringLiteral("a")) << true;
    QTest::newRow("connecting") << Conn::connecting(QStringLiteral("a")) << false;
    QTest::newRow("connected") << Conn::connected(QStringLiteral("a")) << true;
    QTest::newRow("disconnected") << Conn::disconnected() << false;
    QTest::newRow("scanning") << Conn::scanning() << false;
}

void TestManagerState::contactAndSnapshotFollowTheLink()
{
    QFETCH(ZozavConnectionState, connection);
    QFETCH(bool, applies);

    // Whatever the transfer is doing.
    for (const Transfer &transfer : { Transfer::idle(), Transfer::sending(toneA), Transfer::refreshing() }) {
        const ManagerState before = make(connection, transfer);
        ManagerState contact = before;
        // before has contact false, so a non-applying link leaves the flag false.
        contact.ampContactMade = applies;
        QCOMPARE(ManagerState::reduce(before, Event::ampFirstDataReceived()), contact);
        ManagerState loaded = before;
        // before is Empty, so a non-applying link leaves the amp Empty.
        loaded.amp = applies ? AmpViewState::Loaded : AmpViewState::Empty;
        QCOMPARE(ManagerState::reduce(before, Event::ampSnapshotReceived(true)), loaded);
    }
}

void TestManagerState::resetFromAnyState_data()
{
    QTest::addColumn<ManagerState>("state");
    QTest::newRow("initial") << ManagerState::initial();
    QTest::newRow("connected busy") << busy(Conn::connected(QStringLiteral("Zozav 2")));
    QTest::newRow("waiting busy") << busy(Conn::waitingForAmp(QStringLiteral("Zozav 2")));
    QTest::newRow("scanning") << make(Conn::scanning());
    // A combination outside the normal flow, to show reset does not depend on the link and
    // transfer being consistent.
    QTest::newRow("disconnected refreshing") << make(Conn::disconnected(), Transfer::refreshing());
}

void TestManagerState::resetFromAnyState()
{
    QFETCH(ManagerState, state);
    // Reset always yields exactly initial(), whatever the starting fields.
    QCOMPARE(ManagerState::reduce(state, Event::reset()), ManagerState::initial());
}

void TestManagerState::payloadEvents_data()
{
    QTest::addColumn<ToneTransferState>("transfer");
    // snapshot is true only for idle, where an incoming payload is reported as an amp snapshot
    // rather than a tone payload.
    QTest::addColumn<bool>("snapshot");
    QTest::newRow("idle") << Transfer::idle() << true;
    QTest::newRow("sending") << Transfer::sending(toneA) << false;
    QTest::newRow("awaitingPresetAck") << Transfer::awaitingPresetAck() << false;
    QTest::newRow("awaitingTonePayload") << Transfer::awaitingTonePayload() << false;
    QTest::newRow("refreshing") << Transfer::refreshing() << false;
}

void TestManagerState::payloadEvents()
{
    QFETCH(ToneTransferState, transfer);
    QFETCH(bool, snapshot);
    for (const bool parsed : { true, false }) {
        // payloadEvents yields a single event that carries the parsed flag through unchanged.
        const Event expected
            = snapshot ? Event::ampSnapshotReceived(parsed) : Event::tonePayloadReceived(parsed);
        QCOMPARE(ManagerState::payloadEvents(transfer, parsed), QList<Event> { expected });
    }

    // A payload that arrives while idle still loads the amp through the snapshot.
    const ManagerState connected = make(Conn::connected(QStringLiteral("Zozav 2")), transfer);
    ManagerState state = connected;
    for (const Event &event : ManagerState::payloadEvents(transfer, true))
        state = ManagerState::reduce(state, event);
    // Traced through the other tables: idle loads through the snapshot, because connected accepts
    // snapshots. awaitingPresetAck, awaitingTonePayload and refreshing load through a parsed
    // tonePayloadReceived. Sending ignores the payload, so its amp stays Empty.
    const bool loads = snapshot || transfer.isAwaitingPresetAck() || transfer.isAwaitingTonePayload()
        || transfer.isRefreshing();
    QCOMPARE(state.amp, loads ? AmpViewState::Loaded : AmpViewState::Empty);
}

void TestManagerState::descriptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString name = QStringLiteral("Zozav 2");
    // The actual text is computed in the _data slot. The expected text is read as UTF-8 so that
    // non-ASCII names compare correctly.
    const auto row = [](const char *tag, const QString &text, const char *expected) {
        QTest::newRow(tag) << text << QString::fromUtf8(expected);
    };
    row("waitingForAmp", Conn::waitingForAmp(name).description(), "waitingForAmp(Zozav 2)");
    row("connecting", Conn::connecting(name).description(), "connecting(Zozav 2)");
    // Non-ASCII characters and parentheses in a name are printed as they are, without escaping.
    row("connected", Conn::connected(QStringLiteral("Zozav ½ (x)")).description(), "connected(Zozav ½ (x))");
    row("disconnected", Conn::disconnected().description(), "disconnected");
    row("scanning", Conn::scanning().description(), "scanning");

    // A tone id is printed in uppercase without braces.
    row("sending with id", Transfer::sending(toneA).description(),
        "sending(toneID: 6F1C2B3A-1D2E-4F50-9A8B-7C6D5E4F3A2B)");
    // A missing id prints as nil.
    row("sending without id", Transfer::sending(std::nullopt).description(), "sending(toneID: nil)");
    row("idle", Transfer::idle().description(), "idle");
    row("awaitingPresetAck", Transfer::awaitingPresetAck().description(), "awaitingPresetAck");
    row("awaitingTonePayload", Transfer::awaitingTonePayload().description(), "awaitingTonePayload");
    row("refreshing", Transfer::refreshing().description(), "refreshing");
    // The amp enum uses a free description function rather than a member.
    row("empty", description(AmpViewState::Empty), "empty");
    row("loaded", description(AmpViewState::Loaded), "loaded");

    // The manager description lists connection, transfer and amp but never the contact flag.
    row("initial state", ManagerState::initial().description(),
        "ManagerState(connection: disconnected, transfer: idle, amp: empty)");
    row("busy state", busy(Conn::connected(name)).description(),
        "ManagerState(connection: connected(Zozav 2), transfer: awaitingTonePayload, amp: loaded)");

    row("savedAmpAvailable", ConnEvent::savedAmpAvailable(name).description(),
        "savedAmpAvailable(name: Zozav 2)");
    row("connectRequested", ConnEvent::connectRequested(name).description(),
        "connectRequested(name: Zozav 2)");
    row("peripheralConnected", ConnEvent::peripheralConnected(name).description(),
        "peripheralConnected(name: Zozav 2)");
    row("scanStarted", ConnEvent::scanStarted().description(), "scanStarted");
    row("scanStopped", ConnEvent::scanStopped().description(), "scanStopped");
    row("characteristicsReady", ConnEvent::characteristicsReady().description(), "characteristicsReady");
    row("connectionFailed", ConnEvent::connectionFailed().description(), "connectionFailed");
    row("disconnected event", ConnEvent::disconnected().description(), "disconnected");
    row("bluetoothUnavailable", ConnEvent::bluetoothUnavailable().description(), "bluetoothUnavailable");

    // A wrapped connection event prints the inner event's own description inside connection(...).
    row("connection", Event::connection(ConnEvent::connectRequested(name)).description(),
        "connection(connectRequested(name: Zozav 2))");
    row("connection empty", Event::connection(ConnEvent::scanStarted()).description(),
        "connection(scanStarted)");
    row("toneSendStarted", Event::toneSendStarted(toneB).description(),
        "toneSendStarted(toneID: 00000000-0000-0000-0000-0000000000B2)");
    row("toneSendStarted nil", Event::toneSendStarted(std::nullopt).description(),
        "toneSendStarted(toneID: nil)");
    row("appParamChangeSent", Event::appParamChangeSent(QStringLiteral("amp.plexi"), 3, 0.1f).description(),
        "appParamChangeSent(effectDspId: amp.plexi, paramIndex: 3, value: 0.1)");
    row("hardwareParamChangeReceived",
        Event::hardwareParamChangeReceived(QStringLiteral("fx.delay"), -1, -2.75f).description(),
        "hardwareParamChangeReceived(effectDspId: fx.delay, paramIndex: -1, value: -2.75)");
    // Floats print as the shortest digits that read back as the same float: 1234.5677f gives
    // 1234.5677, and 1/3 gives 0.33333334 rather than a longer double expansion.
    row("value shortest large", Event::appParamChangeSent(QStringLiteral("a"), 0, 1234.5677f).description(),
        "appParamChangeSent(effectDspId: a, paramIndex: 0, value: 1234.5677)");
    row("value one third", Event::appParamChangeSent(QStringLiteral("a"), 0, 1.0f / 3.0f).description(),
        "appParamChangeSent(effectDspId: a, paramIndex: 0, value: 0.33333334)");
    row("appEffectToggled", Event::appEffectToggled(QStringLiteral("fx.delay"), true).description(),
        "appEffectToggled(effectDspId: fx.delay, active: true)");
    row("hardwareEffectToggledReceived",
        Event::hardwareEffectToggledReceived(QStringLiteral("fx.delay"), false).description(),
        "hardwareEffectToggledReceived(effectDspId: fx.delay, active: false)");
    row("hardwareEffectSwappedReceived",
        Event::hardwareEffectSwappedReceived(QStringLiteral("fx.delay"), QStringLiteral("fx.reverb"))
            .description(),
        "hardwareEffectSwappedReceived(oldDspId: fx.delay, newDspId: fx.reverb)");
    row("ampSnapshotReceived", Event::ampSnapshotReceived(true).description(),
        "ampSnapshotReceived(parsed: true)");
    row("tonePayloadReceived", Event::tonePayloadReceived(false).description(),
        "tonePayloadReceived(parsed: false)");
    row("toneSendDispatched", Event::toneSendDispatched().description(), "toneSendDispatched");
    row("toneSendPresetAckReceived", Event::toneSendPresetAckReceived().description(),
        "toneSendPresetAckReceived");
    row("toneSendFinished", Event::toneSendFinished().description(), "toneSendFinished");
    row("ampFirstDataReceived", Event::ampFirstDataReceived().description(), "ampFirstDataReceived");
    row("toneRefreshScheduled", Event::toneRefreshScheduled().description(), "toneRefreshScheduled");
    row("toneSendTimedOut", Event::toneSendTimedOut().description(), "toneSendTimedOut");
    row("reset", Event::reset().description(), "reset");
}

void TestManagerState::descriptions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The comparison is exact, with no trimming or case folding.
    QCOMPARE(text, expected);
}

void TestManagerState::equality()
{
    // Same case, different payload.
    QVERIFY(Conn::connected(QStringLiteral("a")) != Conn::connected(QStringLiteral("A")));
    // Equal names in different cases are also unequal.
    QVERIFY(Conn::connected(QStringLiteral("a")) != Conn::connecting(QStringLiteral("a")));
    QVERIFY(Transfer::sending(toneA) != Transfer::sending(toneB));
    // A missing id differs from any id but equals another missing id.
    QVERIFY(Transfer::sending(std::nullopt) != Transfer::sending(toneA));
    QCOMPARE(Transfer::sending(std::nullopt), Transfer::sending(std::nullopt));
    // App and hardware events with identical payloads stay distinct cases.
    QVERIFY(Event::appEffectToggled(QStringLiteral("x"), true)
        != Event::hardwareEffectToggledReceived(QStringLiteral("x"), true));
    // The float value takes part in equality.
    QVERIFY(Event::appParamChangeSent(QStringLiteral("x"), 1, 0.5f)
        != Event::appParamChangeSent(QStringLiteral("x"), 1, 0.25f));
    QCOMPARE(Event::appParamChangeSent(QStringLiteral("x"), 1, 0.5f),
        Event::appParamChangeSent(QStringLiteral("x"), 1, 0.5f));
    // A snapshot and a tone payload with the same parsed flag are different events.
    QVERIFY(Event::ampSnapshotReceived(true) != Event::tonePayloadReceived(true));
    // Different teardown events are not folded together by equality.
    QVERIFY(Event::connection(ConnEvent::disconnected()) != Event::connection(ConnEvent::connectionFailed()));
    // The contact flag is part of equality though not of the text.
    ManagerState contact = ManagerState::initial();
    contact.ampContactMade = true;
    QVERIFY(contact != ManagerState::initial());
    // This is why the test's toString for ManagerState appends the contact flag.
    QCOMPARE(contact.description(), ManagerState::initial().description());
}

// Generates a main that runs every private slot without constructing an application object. The
// moc include that follows is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestManagerState)
#include "tst_managerstate.moc"
