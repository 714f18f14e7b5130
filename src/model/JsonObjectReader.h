// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonPath.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>

// Strict reading of JSON records.  Every failure is a text naming the key
// path from the document's root ("$"), for example
//     $[3].creator.userprofile.followed: required key is missing
// The path is a JsonPath, written out only for a failure.

// Key paths as text, for writers that report where a value would go.
QString jsonKeyPath(const QString &path, const char *key);
QString jsonIndexPath(const QString &path, qsizetype index);
// "null", "a boolean", "a number", "a string", "an array", "an object".
QString jsonTypeName(const QJsonValue &value);
QString jsonTypeMismatch(const JsonPath &path, const char *expected, const QJsonValue &found);

// A record that reads itself from one JSON value.
template <typename T>
concept JsonRecord = requires(const QJsonValue &value, const JsonPath &path)
{
    {
        T::fromJson(value, path)
        } -> std::same_as<Result<T>>;
};

namespace JsonRead {

// Strict readers of one present, non-null value; a failure names the path
// when the value has another JSON type.  Reader<T>::read for QString, bool,
// qint64, every JsonRecord and lists of them.
template <typename T> struct Reader;

template <> struct Reader<QString>
{
    static Result<QString> read(const QJsonValue &value, const JsonPath &path);
};

template <> struct Reader<bool>
{
    static Result<bool> read(const QJsonValue &value, const JsonPath &path);
};

// The largest magnitude an integer read from JSON may have: 2^53 - 1, the
// last whole number a JSON number holds exactly everywhere.
inline constexpr qint64 maximumInteger = (qint64(1) << 53) - 1;

// A whole number within +/- maximumInteger; 4.0 is accepted, 4.5 is not.
// Counts read this way leave room for any arithmetic done on them.
template <> struct Reader<qint64>
{
    static Result<qint64> read(const QJsonValue &value, const JsonPath &path);
};

template <JsonRecord T> struct Reader<T>
{
    static Result<T> read(const QJsonValue &value, const JsonPath &path) { return T::fromJson(value, path); }
};

template <typename T> struct Reader<QList<T>>
{
    static Result<QList<T>> read(const QJsonValue &value, const JsonPath &path)
    {
        if (!value.isArray())
            return Failure(jsonTypeMismatch(path, "an array", value));
        const QJsonArray array = value.toArray();
        QList<T> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            Result<T> item = Reader<T>::read(array.at(i), path.index(i));
            if (!item)
                return Failure(std::move(item).error());
            items.append(std::move(item).value());
        }
        return items;
    }
};

template <typename T> Result<T> read(const QJsonValue &value, const JsonPath &path)
{
    return Reader<T>::read(value, path);
}

} // namespace JsonRead

// Reads the members of one JSON object.  The first failure is kept and every
// later read is skipped, so a decoder reads all its keys and checks once.
class JsonObjectReader
{
public:
    // Fails at once unless `value` is an object.  Keeps a copy of `path`;
    // the paths a step extends must outlive the reader (see JsonPath).
    JsonObjectReader(const QJsonValue &value, const JsonPath &path);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const JsonPath &path() const { return m_path; }
    const QJsonObject &object() const { return m_object; }

    // The member under `key`; undefined when absent.
    QJsonValue value(const char *key) const;
    // True when `key` is absent or holds null.
    bool isAbsentOrNull(const char *key) const;

    // A key that must be present, non-null and of the field's type.
    template <typename T> bool required(const char *key, T &out)
    {
        if (!ok())
            return false;
        const QJsonValue member = value(key);
        if (member.isUndefined())
            return fail(m_path.key(key).toString() + QStringLiteral(": required key is missing"));
        if (member.isNull())
            return fail(m_path.key(key).toString() + QStringLiteral(": required value is null"));
        Result<T> read = JsonRead::read<T>(member, m_path.key(key));
        if (!read)
            return fail(std::move(read).error());
        out = std::move(read).value();
        return true;
    }

    // A key that may be absent or null (no value then); any other value must
    // have the field's type.
    template <typename T> bool optional(const char *key, std::optional<T> &out)
    {
        if (!ok())
            return false;
        out.reset();
        const QJsonValue member = value(key);
        if (member.isUndefined() || member.isNull())
            return true;
        Result<T> read = JsonRead::read<T>(member, m_path.key(key));
        if (!read)
            return fail(std::move(read).error());
        out = std::move(read).value();
        return true;
    }

    // Records a failure unless one is already kept; always returns false.
    bool fail(QString error);

private:
    QJsonObject m_object;
    JsonPath m_path;
    QString m_error;
};

// Parses a JSON document whose top level is an object or an array.
Result<QJsonValue> parseJsonDocument(const QByteArray &json);

template <JsonRecord T> Result<T> decodeJson(const QByteArray &json)
{
    Result<QJsonValue> document = parseJsonDocument(json);
    if (!document)
        return Failure(std::move(document).error());
    return T::fromJson(document.value(), QStringLiteral("$"));
}

// A document that is one JSON array of records; one bad element fails all.
template <JsonRecord T> Result<QList<T>> decodeJsonList(const QByteArray &json)
{
    Result<QJsonValue> document = parseJsonDocument(json);
    if (!document)
        return Failure(std::move(document).error());
    return JsonRead::read<QList<T>>(document.value(), QStringLiteral("$"));
}
