// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudToneLikeResponse.h"

#include "JsonObjectReader.h"

// Decodes one reply object. Both keys are required. The reader keeps its failure state across
// reads, so ok() is checked once, after both reads.
Result<CloudToneLikeResponse> CloudToneLikeResponse::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    CloudToneLikeResponse response;
    reader.required("success", response.success);
    reader.required("num_likes", response.numLikes);
    if (!reader.ok())
        return Failure(reader.error());
    return response;
}

// Parses the bytes through decodeJson and decodes the result with the overload above.
Result<CloudToneLikeResponse> CloudToneLikeResponse::fromJson(const QByteArray &json)
{
    return decodeJson<CloudToneLikeResponse>(json);
}
