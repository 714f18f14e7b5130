// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpGainCategory.h"
#include "Result.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class Clock;

// One tone the user saved on this computer ("My Tones").  A plain value:
// UserToneStore keeps the records, and a change reaches the views through a
// write to the store.
struct UserTone
{
    QUuid id; // identity, chosen at creation, unique in the store
    QString name; // display name
    QDateTime createdAt; // never changes after creation
    QDateTime updatedAt; // set by the callers that change the record
    QByteArray payloadJSON; // the tone as compact JSON
    QString ampCategory; // raw value of the amp's gain category
    QString ampDspId; // catalogue identifier of the tone's amp
    bool isFavorited = false;

    friend bool operator==(const UserTone &, const UserTone &) = default;

    // A new record, not yet stored: a fresh id, both dates now, the payload
    // encoded as JSON and the amp's gain category ("clean" when the amp has
    // none).  Fails when the payload cannot be encoded, so a tone is never
    // saved without its content.
    static Result<UserTone> create(
        const QString &name, const ZozavTonePayload &payload, const QString &ampDspId, const Clock &clock);

    // Replaces payloadJSON with the encoded payload.  On failure the record is
    // left as it was and the error says why.
    Result<void> setPayload(const ZozavTonePayload &payload);

    // The decoded payloadJSON; nothing when it does not read as a tone
    // (empty bytes included).
    std::optional<ZozavTonePayload> payload() const;

    // The stored category; clean when the stored text names none.
    AmpGainCategory gainCategory() const;
};
