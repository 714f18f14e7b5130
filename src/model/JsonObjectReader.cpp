// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonObjectReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

// Builds failure texts and reads single JSON values strictly, each reader returning a Result whose
// failure names the JsonPath of the bad value. JsonObjectReader wraps one object and keeps only
// its first failure. parseJsonDocument turns bytes into the top-level value that decodeJson and
// decodeJsonList hand to a record's fromJson.
QString jsonKeyPath(const QString &path, const char *key)
{
    return path + QLatin1Char('.') + QLatin1String(key);
}

QString jsonIndexPath(const QString &path, qsizetype index)
{
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // Undefined is what QJsonObject::value gives for an absent key, so a missing member is
    // reported as "nothing".
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString jsonTypeMismatch(const JsonPath &path, const char *expected, const QJsonValue &found)
{
    return QStringLiteral("%1: expected %2, found %3")
        .arg(path.toString(), QLatin1String(expected), jsonTypeName(found));
}

namespace JsonRead {

Result<QString> Reader<QString>::read(const QJsonValue &value, const JsonPath &path)
{
    if (!value.isString())
        return Failure(jsonTypeMismatch(path, "a string", value));
    return value.toString();
}

Result<bool> Reader<bool>::read(const QJsonValue &value, const JsonPath &path)
{
    if (!value.isBool())
        return Failure(jsonTypeMismatch(path, "a boolean", value));
    return value.toBool();
}

Result<qint64> Reader<qint64>::read(const QJsonValue &value, const JsonPath &path)
{
    if (!value.isDouble())
        return Failure(jsonTypeMismatch(path, "an integer", value));
    // toInteger() falls back to its argument for fractions and for numbers
    // outside 64 bits; two different fallbacks tell those apart from a match.
    // Beyond 2^53 a JSON number is no longer exact, and a count at the edge
    // of 64 bits would overflow on the first +1 or -1: both are refused.
    const qint64 first = value.toInteger(0);
    const qint64 second = value.toInteger(1);
    // Example: 4.5 converts to 0 with the first fallback and to 1 with the second, so it is
    // refused. 4.0 gives 4 both times and is accepted. 2^53 gives the same value twice but lies
    // past maximumInteger.
    if (first != second || first > maximumInteger || first < -maximumInteger) {
        return Failure(QStringLiteral("%1: expected an integer, found %2")
                           .arg(path.toString(), QString::number(value.toDouble(), 'g', 17)));
    }
    return first;
}

} // namespace JsonRead

JsonObjectReader::JsonObjectReader(const QJsonValue &value, const JsonPath &path)
    : m_path(path)
{
    // For a non-object, m_object stays empty and the error is set, so every later required or
    // optional call returns false at once.
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = jsonTypeMismatch(m_path, "an object", value);
}

QJsonValue JsonObjectReader::value(const char *key) const
{
    return m_object.value(QLatin1String(key));
}

bool JsonObjectReader::isAbsentOrNull(const char *key) const
{
    const QJsonValue member = value(key);
    return member.isUndefined() || member.isNull();
}

bool JsonObjectReader::fail(QString error)
{
    // Only the first failure is kept, so the message names the earliest bad key in the order the
    // decoder read the keys.
    if (m_error.isEmpty())
        m_error = std::move(error);
    return false;
}

Result<QJsonValue> parseJsonDocument(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Failure(QStringLiteral("$: not valid JSON (%1 at offset %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    }
    if (document.isObject())
        return QJsonValue(document.object());
    if (document.isArray())
        return QJsonValue(document.array());
    // Reached when parsing reports no error yet yields neither an object nor an array.
    return Failure(QStringLiteral("$: the document is empty"));
}
