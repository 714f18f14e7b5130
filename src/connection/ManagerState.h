// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpViewState.h"
#include "ToneTransferState.h"
#include "ZozavBLEManagerEvent.h"
#include "ZozavConnectionState.h"

#include <QList>
#include <QMetaType>
#include <QString>

// The Bluetooth manager's published state.  It never changes field by field:
// every change is `reduce(state, event)`, a pure function that leaves the
// state as it is when the event does not apply.
struct ManagerState
{
    ZozavConnectionState connection;
    ToneTransferState transfer;
    AmpViewState amp = AmpViewState::Empty;
    bool ampContactMade = false;

    // Disconnected, idle, empty, no contact.
    static const ManagerState &initial();

    static ManagerState reduce(const ManagerState &state, const ZozavBLEManagerEvent &event);
    static ManagerState reduceConnection(const ManagerState &state, const ZozavBLEConnectionEvent &event);
    static ManagerState reduceTransfer(const ManagerState &state, const ZozavBLEManagerEvent &event);

    // The one event that a received amp tone raises: a snapshot while idle,
    // otherwise the payload that a transfer or read waits for.
    static QList<ZozavBLEManagerEvent> payloadEvents(const ToneTransferState &transfer, bool parsed);

    // "ManagerState(connection: ..., transfer: ..., amp: ...)"; the contact
    // flag is not part of the text.
    QString description() const;

    friend bool operator==(const ManagerState &, const ManagerState &) = default;
};

Q_DECLARE_METATYPE(ManagerState)
