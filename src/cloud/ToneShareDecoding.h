#pragma once

#include "CloudToneListingReader.h"
#include "JsonPath.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <type_traits>

// Decoding of reply bodies.  A record type decodes itself with
//     static Result<R> fromJson(const QJsonValue &value, const JsonPath &path);
// (the record types of the tone data model).  A list of records is a JSON
// array whose every element decodes.  Paths are written out only for a
// failure.
namespace ToneShareDecoding {

template <typename T> struct Decoder
{
    static Result<T> decode(const QJsonValue &value, const JsonPath &path)
    {
        return T::fromJson(value, path);
    }
};

template <typename T> struct Decoder<QList<T>>
{
    static Result<QList<T>> decode(const QJsonValue &value, const JsonPath &path)
    {
        if (!value.isArray())
            return Failure(path.toString() + QStringLiteral(": expected an array"));
        const QJsonArray array = value.toArray();
        QList<T> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            Result<T> item = Decoder<T>::decode(array.at(i), path.index(i));
            if (!item)
                return Failure(std::move(item).error());
            items.append(std::move(item).value());
        }
        return items;
    }
};

// Parses the body as one JSON document (an object or an array at the top)
// and decodes a T from it; a failure says why, without quoting the body.
template <typename T> Result<T> decodeBody(const QByteArray &body)
{
    // A listing goes straight from its bytes into tones; what that reader
    // declines is decoded below.
    if constexpr (std::is_same_v<T, QList<CloudTone>>) {
        if (std::optional<QList<CloudTone>> tones = CloudToneListingReader::read(body))
            return std::move(*tones);
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return Failure(
            QStringLiteral("The data couldn't be read because it isn't valid JSON (%1 at offset %2).")
                .arg(parseError.errorString())
                .arg(parseError.offset));
    }
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return Decoder<T>::decode(root, QStringLiteral("$"));
}

} // namespace ToneShareDecoding
