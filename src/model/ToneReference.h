// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ToneImage.h"
#include "ZozavTonePayload.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>

struct UserTone;

// A tone on its way to the amp with what the views need to show it.  Two
// references are the same tone when their ids are; no other field counts.
struct ToneReference
{
    // "local-" and the saved tone's UUID, or "cloud-" and the ToneShare id.
    QString id;
    QString name;
    ZozavTonePayload payload;
    ToneImage image;
    std::optional<QString> creatorName; // the ToneShare creator's full name
    std::optional<QString> cloudToneId; // the ToneShare id, without prefix
    std::optional<QUuid> userToneId; // the saved tone's id
    std::optional<CloudTone> sourceCloudTone; // the record it was made from

    friend bool operator==(const ToneReference &a, const ToneReference &b) { return a.id == b.id; }

    // A saved tone with the payload the caller decoded from it; its picture
    // is the record's gain category.
    static ToneReference fromUserTone(const UserTone &userTone, ZozavTonePayload payload);
    // A ToneShare tone with its payload.  The fallback category comes from
    // the payload's fourth effect (the amp), clean when that is no amp or
    // the chain is shorter; the picture is the tone's artwork address
    // (ToneImageAddress::ofTone), else that category.
    static ToneReference fromCloudTone(const CloudTone &cloudTone, ZozavTonePayload payload);
};

size_t qHash(const ToneReference &reference, size_t seed = 0) noexcept;
