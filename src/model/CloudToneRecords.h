// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonPath.h"
#include "Result.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The records nested in a ToneShare tone.  Each decodes strictly from its
// snake_case keys: a required key must be present, non-null and of its
// type; an optional key may be absent or null.

// The tone's version on ToneShare.
struct CloudToneVersion
{
    qint64 major = 0;
    qint64 minor = 0;

    friend bool operator==(const CloudToneVersion &, const CloudToneVersion &) = default;
    static Result<CloudToneVersion> fromJson(const QJsonValue &json, const JsonPath &path);
};

// "preset_meta": the effect identifiers of the tone's chain in slot order
// (the fourth, index 3, is the amp).
struct CloudToneMeta
{
    QStringList dspId;

    friend bool operator==(const CloudToneMeta &, const CloudToneMeta &) = default;
    static Result<CloudToneMeta> fromJson(const QJsonValue &json, const JsonPath &path);
};

struct CloudToneCreatorProfile
{
    QString id;
    QString fullName;
    std::optional<QString> profileImageUrl;
    std::optional<QString> profileThumbUrl;
    bool followed = false;

    friend bool operator==(const CloudToneCreatorProfile &, const CloudToneCreatorProfile &) = default;
    static Result<CloudToneCreatorProfile> fromJson(const QJsonValue &json, const JsonPath &path);
};

// The ToneShare user who published the tone.
struct CloudToneCreator
{
    QString id;
    CloudToneCreatorProfile userprofile;

    friend bool operator==(const CloudToneCreator &, const CloudToneCreator &) = default;
    static Result<CloudToneCreator> fromJson(const QJsonValue &json, const JsonPath &path);
};

// Each hashes all its fields in declaration order; an optional text hashes
// a presence flag before its value.
size_t qHash(const CloudToneVersion &version, size_t seed = 0) noexcept;
size_t qHash(const CloudToneMeta &meta, size_t seed = 0) noexcept;
size_t qHash(const CloudToneCreatorProfile &profile, size_t seed = 0) noexcept;
size_t qHash(const CloudToneCreator &creator, size_t seed = 0) noexcept;
