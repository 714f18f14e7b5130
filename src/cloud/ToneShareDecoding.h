// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "APILogStore.h"
#include "CloudToneListingReader.h"
#include "JsonBudget.h"
#include "JsonPath.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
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

// A decoded reply, and the shape of its body for the request log when it
// was asked for (APILogStore::bodySummary of the same body).
template <typename T> struct DecodedReply
{
    Result<T> value;
    std::optional<QString> shape;
};

// Decodes a T from the body, and summarises its shape when `summarise` is
// set, parsing the body once for both.  A body past the budget of a web
// reply (JsonBudget::webReply) is refused unparsed.  Otherwise it is parsed
// as one JSON document (an object or an array at the top); a listing or a
// tone goes straight from its bytes into tones, and only what that reader
// declines is parsed so.  A failure says why, without quoting the body.  Safe
// on any thread: it touches nothing but its arguments.
template <typename T> DecodedReply<T> decodeReply(const QByteArray &body, bool summarise)
{
    const auto summary = [&]() -> std::optional<QString> {
        if (summarise)
            return APILogStore::bodySummary(body);
        return std::nullopt;
    };
    constexpr JsonBudget budget = JsonBudget::webReply();
    if (!budget.admits(body)) {
        return { Failure(QStringLiteral("The data is too large to read (more than %1 values, or nested "
                                        "deeper than %2).")
                             .arg(budget.maximumValues)
                             .arg(budget.maximumDepth)),
            summary() };
    }
    if constexpr (std::is_same_v<T, QList<CloudTone>>) {
        if (std::optional<QList<CloudTone>> tones = CloudToneListingReader::read(body))
            return { std::move(*tones), summary() };
    }
    if constexpr (std::is_same_v<T, CloudTone>) {
        if (std::optional<CloudTone> tone = CloudToneListingReader::readOne(body))
            return { std::move(*tone), summary() };
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return { Failure(QStringLiteral(
                     "The data couldn't be read because it isn't valid JSON (%1 at offset %2).")
                             .arg(parseError.errorString())
                             .arg(parseError.offset)),
            summary() };
    }
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    std::optional<QString> shape;
    if (summarise)
        shape = APILogStore::shapeSummary(root);
    return { Decoder<T>::decode(root, QStringLiteral("$")), std::move(shape) };
}

// The T of the body, as decodeReply() gives it.
template <typename T> Result<T> decodeBody(const QByteArray &body)
{
    return decodeReply<T>(body, false).value;
}

} // namespace ToneShareDecoding
