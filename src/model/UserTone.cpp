// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserTone.h"

#include "Clock.h"

// Builds, encodes and decodes one saved tone record: create fills a fresh UserTone from the clock
// and the payload, relying on setPayload to encode the payload, while payload() and gainCategory()
// turn the stored JSON bytes and category text back into values. They fall back to nothing or to
// clean when the stored data does not read.
Result<UserTone> UserTone::create(
    const QString &name, const ZozavTonePayload &payload, const QString &ampDspId, const Clock &clock)
{
    UserTone tone;
    tone.isFavorited = false;
    tone.id = QUuid::createUuid();
    tone.name = name;
    tone.createdAt = clock.currentDateTime();
    tone.updatedAt = clock.currentDateTime();
    // On failure the partly built tone is dropped and only the encoder's error is passed on.
    if (Result<void> encoded = tone.setPayload(payload); !encoded)
        return Failure(std::move(encoded).error());
    const auto category = AmpGainCategory::categoryForAmpId(ampDspId);
    // The category is stored as its raw text; gainCategory reads it back the same way.
    tone.ampCategory = category.value_or(AmpGainCategory::Clean).rawValue();
    tone.ampDspId = ampDspId;
    return tone;
}

Result<void> UserTone::setPayload(const ZozavTonePayload &payload)
{
    Result<QByteArray> json = payload.toJson(ZozavTonePayload::JsonFormat::Compact);
    if (!json)
        return Failure(QStringLiteral("The tone could not be encoded: %1").arg(json.error()));
    payloadJSON = std::move(json).value();
    return {};
}

std::optional<ZozavTonePayload> UserTone::payload() const
{
    if (payloadJSON.isEmpty())
        return std::nullopt;
    // A decoding error is not reported; the caller only sees an empty optional.
    Result<ZozavTonePayload> decoded = ZozavTonePayload::fromJson(payloadJSON);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

AmpGainCategory UserTone::gainCategory() const
{
    return AmpGainCategory::fromRawValue(ampCategory).value_or(AmpGainCategory::Clean);
}
