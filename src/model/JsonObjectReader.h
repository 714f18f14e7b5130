#pragma once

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

QString jsonKeyPath(const QString &path, const char *key);
QString jsonIndexPath(const QString &path, qsizetype index);
// "null", "a boolean", "a number", "a string", "an array", "an object".
QString jsonTypeName(const QJsonValue &value);
QString jsonTypeMismatch(const QString &path, const char *expected, const QJsonValue &found);

// A record that reads itself from one JSON value.
template <typename T>
concept JsonRecord = requires(const QJsonValue &value, const QString &path)
{
    {
        T::fromJson(value, path)
        } -> std::same_as<Result<T>>;
};

namespace JsonRead {

// Strict readers of one present, non-null value; false with `error` set when
// the value has another JSON type.
bool read(const QJsonValue &value, const QString &path, QString &out, QString &error);
bool read(const QJsonValue &value, const QString &path, bool &out, QString &error);
// A whole number within signed 64 bits; 4.0 is accepted, 4.5 is not.
bool read(const QJsonValue &value, const QString &path, qint64 &out, QString &error);

template <JsonRecord T> bool read(const QJsonValue &value, const QString &path, T &out, QString &error)
{
    Result<T> record = T::fromJson(value, path);
    if (!record) {
        error = std::move(record).error();
        return false;
    }
    out = std::move(record).value();
    return true;
}

template <typename T> bool read(const QJsonValue &value, const QString &path, QList<T> &out, QString &error)
{
    if (!value.isArray()) {
        error = jsonTypeMismatch(path, "an array", value);
        return false;
    }
    const QJsonArray array = value.toArray();
    QList<T> items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        T item {};
        if (!read(array.at(i), jsonIndexPath(path, i), item, error))
            return false;
        items.append(std::move(item));
    }
    out = std::move(items);
    return true;
}

} // namespace JsonRead

// Reads the members of one JSON object.  The first failure is kept and every
// later read is skipped, so a decoder reads all its keys and checks once.
class JsonObjectReader
{
public:
    // Fails at once unless `value` is an object.
    JsonObjectReader(const QJsonValue &value, QString path);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }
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
            return fail(jsonKeyPath(m_path, key) + QStringLiteral(": required key is missing"));
        if (member.isNull())
            return fail(jsonKeyPath(m_path, key) + QStringLiteral(": required value is null"));
        return JsonRead::read(member, jsonKeyPath(m_path, key), out, m_error);
    }

    // A key that may be absent or null (no value then); any other value must
    // have the field's type.
    template <typename T> bool optional(const char *key, std::optional<T> &out)
    {
        if (!ok())
            return false;
        out.reset();
        if (isAbsentOrNull(key))
            return true;
        T item {};
        if (!JsonRead::read(value(key), jsonKeyPath(m_path, key), item, m_error))
            return false;
        out = std::move(item);
        return true;
    }

    // Records a failure unless one is already kept; always returns false.
    bool fail(QString error);

private:
    QJsonObject m_object;
    QString m_path;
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
    QList<T> items;
    QString error;
    if (!JsonRead::read(document.value(), QStringLiteral("$"), items, error))
        return Failure(error);
    return items;
}
