// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonPath.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// A tone as a plain value: tempo, two optional levels, the chain of effects
// with their parameter values, and its descriptive text.  Its JSON form is
// what saved tones store, what ToneShare carries in "preset_data" and what
// the export writes; the amp itself never sees JSON.
struct ZozavTonePayload
{
    // One parameter value of an effect.
    struct Param
    {
        qint64 index = 0;
        float value = 0.0f;

        friend bool operator==(const Param &, const Param &) = default;

        // "index" must be an integer.  "value" never fails: a number in
        // 32-bit range is taken as it is, true/false give 1/0, and anything
        // else (absent, null, text, out of range) gives 0.
        static Result<Param> fromJson(const QJsonValue &json, const JsonPath &path);
    };

    // One effect of the chain, in slot order.
    struct Effect
    {
        bool active = false;
        QString dspId;
        QList<Param> params;

        friend bool operator==(const Effect &, const Effect &) = default;

        static Result<Effect> fromJson(const QJsonValue &json, const JsonPath &path);
    };

    // Descriptive text; every key is required on reading.
    struct Meta
    {
        QString name;
        QString icon;
        QString description;
        QString version;
        QString id;

        friend bool operator==(const Meta &, const Meta &) = default;

        static Result<Meta> fromJson(const QJsonValue &json, const JsonPath &path);
    };

    enum class JsonFormat {
        Compact,
        // Indented; keys come out sorted in both forms (QJsonObject keeps
        // its keys in order), which the export relies on.
        Pretty,
    };

    std::optional<float> bpm;
    std::optional<float> loudness;
    std::optional<float> extraGain;
    QList<Effect> sigpath;
    Meta meta;

    friend bool operator==(const ZozavTonePayload &, const ZozavTonePayload &) = default;

    // Reads UTF-8 JSON text whose top level is the payload object.  Keys are
    // matched exactly; unknown keys are ignored at every level.  A text past
    // the budget of a tone (JsonBudget::tonePayload) is refused unparsed,
    // with tooLargeText().
    static Result<ZozavTonePayload> fromJson(const QByteArray &json);
    static Result<ZozavTonePayload> fromJson(const QJsonValue &json, const JsonPath &path);
    // Why a text past the budget of a tone does not read.
    static QString tooLargeText();

    // The optional numbers are left out when empty, never written as null.
    // A float that is NaN or infinite cannot be written.
    Result<QJsonObject> toJsonObject() const;
    Result<QByteArray> toJson(JsonFormat format = JsonFormat::Compact) const;
};

// A 32-bit float as the JSON number of its shortest decimal text, so 0.1f is
// written as 0.1 and reads back to the same float; nothing when not finite.
std::optional<QJsonValue> floatToJsonNumber(float value);
// A JSON number within 32-bit float range, rounded to the nearest float;
// nothing for any other value.
std::optional<float> floatFromJsonNumber(const QJsonValue &value);
