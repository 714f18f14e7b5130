#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Decoding of reply bodies.  A record type decodes itself with
//     static R fromJson(const QJsonValue &value, const QString &path);
// where R tests true when it holds a value and offers value() and error()
// (the record types of the tone data model return Result<T>).  A list of
// records is a JSON array whose every element decodes.
namespace ToneShareDecoding {

template <typename T> struct Decoder
{
    static std::optional<T> decode(const QJsonValue &value, const QString &path, QString &error)
    {
        auto result = T::fromJson(value, path);
        if (!result) {
            error = result.error();
            return std::nullopt;
        }
        return std::move(result).value();
    }
};

template <typename T> struct Decoder<QList<T>>
{
    static std::optional<QList<T>> decode(const QJsonValue &value, const QString &path, QString &error)
    {
        if (!value.isArray()) {
            error = path + QStringLiteral(": expected an array");
            return std::nullopt;
        }
        const QJsonArray array = value.toArray();
        QList<T> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            auto item = Decoder<T>::decode(array.at(i), path + QStringLiteral("[%1]").arg(i), error);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        }
        return items;
    }
};

// Parses the body as one JSON document (an object or an array at the top)
// and decodes a T from it; on failure `error` says why, without quoting the
// body.
template <typename T> std::optional<T> decodeBody(const QByteArray &body, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("The data couldn't be read because it isn't valid JSON (%1 at offset %2).")
                    .arg(parseError.errorString())
                    .arg(parseError.offset);
        return std::nullopt;
    }
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return Decoder<T>::decode(root, QStringLiteral("$"), error);
}

} // namespace ToneShareDecoding
