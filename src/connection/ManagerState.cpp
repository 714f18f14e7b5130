// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManagerState.h"

namespace {

using ConnectionKind = ZozavConnectionState::Kind;
using ConnectionEventKind = ZozavBLEConnectionEvent::Kind;
using EventKind = ZozavBLEManagerEvent::Kind;
using TransferKind = ToneTransferState::Kind;

// Waiting for a remembered amp or connected: the states in which the
// transfer, amp and contact fields survive a link event.
bool keepsSessionFields(const ZozavConnectionState &connection)
{
    // Every other state (disconnected, scanning, connecting) clears the transfer, the amp view and
    // the contact flag in reduceConnection.
    return connection.isWaitingForAmp() || connection.isConnected();
}

ZozavConnectionState nextConnection(const ZozavConnectionState &current, const ZozavBLEConnectionEvent &event)
{
    switch (event.kind()) {
    case ConnectionEventKind::savedAmpAvailable:
        // A remembered amp only starts a wait from disconnected; while scanning, connecting or
        // connected the event is ignored.
        return current.isDisconnected() ? ZozavConnectionState::waitingForAmp(event.name()) : current;
    case ConnectionEventKind::connectRequested:
        // A connect request always enters connecting, whatever the current state.
        return ZozavConnectionState::connecting(event.name());
    case ConnectionEventKind::peripheralConnected:
        // Stays connecting but takes the event's name; outside connecting the event has no effect.
        return current.isConnecting() ? ZozavConnectionState::connecting(event.name()) : current;
    case ConnectionEventKind::scanStarted:
        return ZozavConnectionState::scanning();
    case ConnectionEventKind::scanStopped:
        // Only a running scan ends in disconnected; a scan stop arriving after a connect has begun
        // is ignored.
        return current.isScanning() ? ZozavConnectionState::disconnected() : current;
    case ConnectionEventKind::characteristicsReady:
        if (current.isWaitingForAmp() || current.isConnecting())
            return ZozavConnectionState::connected(current.name());
        return current;
    case ConnectionEventKind::connectionFailed:
    case ConnectionEventKind::disconnected:
    case ConnectionEventKind::bluetoothUnavailable:
        // Every failure or loss returns to disconnected, which also clears the session fields.
        return ZozavConnectionState::disconnected();
    }
    return current;
}

} // namespace

const ManagerState &ManagerState::initial()
{
    // A single default-constructed value shared by all callers; reset returns a copy of it.
    static const ManagerState value;
    return value;
}

ManagerState ManagerState::reduce(const ManagerState &state, const ZozavBLEManagerEvent &event)
{
    switch (event.kind()) {
    case EventKind::connection:
        return reduceConnection(state, event.connectionEvent());
    case EventKind::toneSendStarted:
        // A send is accepted only while connected with no other send in progress; it replaces a
        // scheduled refresh.
        if (state.connection.isConnected() && (state.transfer.isIdle() || state.transfer.isRefreshing())) {
            ManagerState next = state;
            next.transfer = ToneTransferState::sending(event.toneID());
            return next;
        }
        return state;
    case EventKind::appParamChangeSent:
    case EventKind::appEffectToggled:
    case EventKind::hardwareParamChangeReceived:
    case EventKind::hardwareEffectToggledReceived:
    case EventKind::hardwareEffectSwappedReceived:
        // Parameter and effect edits from either side leave the reducer's state unchanged.
        return state;
    case EventKind::ampSnapshotReceived:
    case EventKind::tonePayloadReceived:
    case EventKind::toneSendDispatched:
    case EventKind::toneSendPresetAckReceived:
    case EventKind::toneSendFinished:
    case EventKind::toneRefreshScheduled:
    case EventKind::toneSendTimedOut:
        return reduceTransfer(state, event);
    case EventKind::ampFirstDataReceived:
        // The contact flag is set only in states that keep session fields; otherwise
        // reduceConnection would clear it again anyway.
        if (keepsSessionFields(state.connection)) {
            ManagerState next = state;
            next.ampContactMade = true;
            return next;
        }
        return state;
    case EventKind::reset:
        return initial();
    }
    return state;
}

ManagerState ManagerState::reduceConnection(const ManagerState &state, const ZozavBLEConnectionEvent &event)
{
    ManagerState next = state;
    next.connection = nextConnection(state.connection, event);
    // The session fields are judged by the new connection state. For example, connected followed
    // by scanStarted becomes scanning, and the transfer, amp and contact all reset.
    if (!keepsSessionFields(next.connection)) {
        next.transfer = ToneTransferState::idle();
        next.amp = AmpViewState::Empty;
        next.ampContactMade = false;
    }
    return next;
}

ManagerState ManagerState::reduceTransfer(const ManagerState &state, const ZozavBLEManagerEvent &event)
{
    ManagerState next = state;
    const TransferKind transfer = state.transfer.kind();
    switch (event.kind()) {
    case EventKind::toneSendDispatched:
        // Each step of a send advances only from the step before it, so events that arrive out of
        // order leave the transfer unchanged.
        if (transfer == TransferKind::Sending)
            next.transfer = ToneTransferState::awaitingPresetAck();
        break;
    case EventKind::toneSendPresetAckReceived:
        if (transfer == TransferKind::AwaitingPresetAck)
            next.transfer = ToneTransferState::awaitingTonePayload();
        break;
    case EventKind::toneSendFinished:
    case EventKind::toneSendTimedOut:
        // A finish or timeout returns to idle only while a transfer is in flight.
        if (state.transfer.isTransferInFlight())
            next.transfer = ToneTransferState::idle();
        break;
    case EventKind::toneRefreshScheduled:
        // A refresh is scheduled only from idle and never interrupts a send.
        if (transfer == TransferKind::Idle)
            next.transfer = ToneTransferState::refreshing();
        break;
    case EventKind::tonePayloadReceived:
        // A payload ends a refresh or a send that has already been dispatched. While still in
        // Sending it is ignored.
        if (transfer == TransferKind::AwaitingPresetAck || transfer == TransferKind::AwaitingTonePayload
            || transfer == TransferKind::Refreshing) {
            next.transfer = ToneTransferState::idle();
            // A payload that failed to parse still ends the transfer but leaves the amp view as it
            // was.
            if (event.parsed())
                next.amp = AmpViewState::Loaded;
        }
        break;
    case EventKind::ampSnapshotReceived:
        // An unsolicited snapshot loads the view only while waiting for the amp or connected.
        if (event.parsed() && keepsSessionFields(state.connection))
            next.amp = AmpViewState::Loaded;
        break;
    default:
        break;
    }
    return next;
}

QList<ZozavBLEManagerEvent> ManagerState::payloadEvents(const ToneTransferState &transfer, bool parsed)
{
    // With no transfer running the payload counts as a snapshot. During a refresh or send it
    // becomes tonePayloadReceived, which reduceTransfer uses to end that transfer.
    if (transfer.isIdle())
        return { ZozavBLEManagerEvent::ampSnapshotReceived(parsed) };
    return { ZozavBLEManagerEvent::tonePayloadReceived(parsed) };
}

QString ManagerState::description() const
{
    return QStringLiteral("ManagerState(connection: ") + connection.description()
        + QStringLiteral(", transfer: ") + transfer.description() + QStringLiteral(", amp: ")
        + ::description(amp) + u')';
}
