// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavTonePayload.h"

#include "JsonBudget.h"
#include "JsonObjectReader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <limits>

std::optional<QJsonValue> floatToJsonNumber(float value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // QJsonDocument writes doubles; widening 0.1f directly would write
    // 0.100000001490116.  The float's shortest text read as a double writes
    // as that same short text and reads back to the same float.  Readers go
    // through a double too, and for a very few floats (7.038531e-26) that
    // double rounding lands on a neighbour; those are written exactly.
    const double exact = static_cast<double>(value);
    char text[64];
    // to_chars with a float and no format writes the shortest text that reads back to the same
    // float, which fits easily in 64 bytes.
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    double shortest = exact;
    // If formatting or reading back fails, or the double does not round back to value, the exact
    // widening is written instead; widening a float to double is exact, so that value always
    // converts back.
    if (written.ec != std::errc {} || std::from_chars(text, written.ptr, shortest).ec != std::errc {}
        || static_cast<float>(shortest) != value)
        return QJsonValue(exact);
    return QJsonValue(shortest);
}

std::optional<float> floatFromJsonNumber(const QJsonValue &value)
{
    // Text, bools, null and absent values give nothing here.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Numbers up to half a step above the largest float still round to it
    // (its own shortest text, 3.4028235e38, is one of them).
    constexpr double roundsToInfinity = 0x1.ffffffp127;
    constexpr double largest = std::numeric_limits<float>::max();
    if (!std::isfinite(number) || std::fabs(number) >= roundsToInfinity)
        return std::nullopt;
    // Between the largest float and the midpoint the value is clamped by hand, because converting
    // a double outside the float range is undefined; 3.4028235e38 read as a double is slightly
    // above the largest float and lands here.
    if (std::fabs(number) > largest)
        return static_cast<float>(std::copysign(largest, number));
    return static_cast<float>(number);
}

namespace {

// "bpm", "loudness", "extraGain": absent or null is no value; anything else
// must be a number within float range.
bool readOptionalFloat(JsonObjectReader &reader, const char *key, std::optional<float> &out)
{
    // Cleared first, so an absent key or a failed read never leaves a value from an earlier call.
    out.reset();
    // After an earlier failure this returns false without reading, so fromJson can call it several
    // times and check ok() once at the end.
    if (!reader.ok() || reader.isAbsentOrNull(key))
        return reader.ok();
    const QJsonValue member = reader.value(key);
    const std::optional<float> number = floatFromJsonNumber(member);
    if (!number) {
        const JsonPath path = reader.path().key(key);
        // A number that is too large gets its own message; every other type gets the shared
        // type-mismatch text.
        if (member.isDouble())
            return reader.fail(path.toString() + QStringLiteral(": number does not fit in a 32-bit float"));
        return reader.fail(jsonTypeMismatch(path, "a number", member));
    }
    out = number;
    return true;
}

bool writeFloat(QJsonObject &object, const QString &key, float value, QString &error, const QString &path)
{
    const std::optional<QJsonValue> number = floatToJsonNumber(value);
    if (!number) {
        // path is the path of the object being written and key is appended after a dot, so the
        // message names the exact member that holds NaN or infinity.
        error = QStringLiteral("%1.%2: cannot write the non-finite number %3")
                    .arg(path, key, QString::number(double(value)));
        return false;
    }
    object.insert(key, *number);
    return true;
}

} // namespace

Result<ZozavTonePayload::Param> ZozavTonePayload::Param::fromJson(
    const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    Param param;
    reader.required("index", param.index);
    if (!reader.ok())
        return Failure(reader.error());

    // Only index can fail; value is read leniently, e.g. "value": true gives 1, "value": "7" or
    // 1e39 gives 0, and an absent key also gives 0.
    const QJsonValue value = reader.value("value");
    if (const std::optional<float> number = floatFromJsonNumber(value))
        param.value = *number;
    else if (value.isBool())
        param.value = value.toBool() ? 1.0f : 0.0f;
    else
        param.value = 0.0f;
    return param;
}

Result<ZozavTonePayload::Effect> ZozavTonePayload::Effect::fromJson(
    const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    Effect effect;
    // All three members are read before one ok() check, and the error returned is the one the
    // reader recorded.
    reader.required("active", effect.active);
    reader.required("dspId", effect.dspId);
    reader.required("params", effect.params);
    if (!reader.ok())
        return Failure(reader.error());
    return effect;
}

Result<ZozavTonePayload::Meta> ZozavTonePayload::Meta::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    Meta meta;
    reader.required("name", meta.name);
    reader.required("icon", meta.icon);
    reader.required("description", meta.description);
    reader.required("version", meta.version);
    reader.required("id", meta.id);
    if (!reader.ok())
        return Failure(reader.error());
    return meta;
}

Result<ZozavTonePayload> ZozavTonePayload::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    ZozavTonePayload payload;
    // The return values are ignored on purpose: a failure stays in the reader and is caught by the
    // ok() check below.
    readOptionalFloat(reader, "bpm", payload.bpm);
    readOptionalFloat(reader, "loudness", payload.loudness);
    readOptionalFloat(reader, "extraGain", payload.extraGain);
    reader.required("sigpath", payload.sigpath);
    reader.required("meta", payload.meta);
    if (!reader.ok())
        return Failure(reader.error());
    return payload;
}

Result<ZozavTonePayload> ZozavTonePayload::fromJson(const QByteArray &json)
{
    // The budget is checked before parsing, so an oversized text is refused without being parsed.
    if (!JsonBudget::tonePayload().admits(json))
        return Failure(tooLargeText());
    return decodeJson<ZozavTonePayload>(json);
}

QString ZozavTonePayload::tooLargeText()
{
    // The same constexpr budget that admits texts supplies the numbers, so the message always
    // matches the limits applied.
    constexpr JsonBudget budget = JsonBudget::tonePayload();
    return QStringLiteral(
        "$: too large to be a tone (more than %1 bytes, %2 values, or nested deeper than %3)")
        .arg(budget.maximumBytes)
        .arg(budget.maximumValues)
        .arg(budget.maximumDepth);
}

Result<QJsonObject> ZozavTonePayload::toJsonObject() const
{
    const QString root = QStringLiteral("$");
    QString error;
    QJsonObject object;
    // A small table lets one loop write each present level; an empty optional is skipped, so the
    // key is left out rather than written as null.
    const std::pair<const char *, const std::optional<float> *> levels[]
        = { { "bpm", &bpm }, { "loudness", &loudness }, { "extraGain", &extraGain } };
    for (const auto &[key, level] : levels) {
        if (level->has_value() && !writeFloat(object, QLatin1String(key), **level, error, root))
            return Failure(error);
    }

    QJsonArray chain;
    for (qsizetype e = 0; e < sigpath.size(); ++e) {
        const Effect &effect = sigpath.at(e);
        // Built once per effect; each parameter's index is appended to it, so a write error names
        // the exact parameter.
        const QString paramsPath = jsonKeyPath(jsonIndexPath(root + QStringLiteral(".sigpath"), e), "params");
        QJsonArray params;
        for (qsizetype p = 0; p < effect.params.size(); ++p) {
            const Param &param = effect.params.at(p);
            QJsonObject entry;
            entry.insert(QStringLiteral("index"), param.index);
            if (!writeFloat(entry, QStringLiteral("value"), param.value, error, jsonIndexPath(paramsPath, p)))
                return Failure(error);
            params.append(entry);
        }
        // Effect objects go in directly because they hold no floats and so cannot fail.
        chain.append(QJsonObject { { QStringLiteral("active"), effect.active },
            { QStringLiteral("dspId"), effect.dspId }, { QStringLiteral("params"), params } });
    }
    object.insert(QStringLiteral("sigpath"), chain);
    object.insert(QStringLiteral("meta"),
        QJsonObject { { QStringLiteral("name"), meta.name }, { QStringLiteral("icon"), meta.icon },
            { QStringLiteral("description"), meta.description }, { QStringLiteral("version"), meta.version },
            { QStringLiteral("id"), meta.id } });
    return object;
}

Result<QByteArray> ZozavTonePayload::toJson(JsonFormat format) const
{
    Result<QJsonObject> object = toJsonObject();
    // The error from toJsonObject is passed on unchanged.
    if (!object)
        return Failure(std::move(object).error());
    return QJsonDocument(object.value())
        .toJson(format == JsonFormat::Pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
}
