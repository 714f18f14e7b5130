// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonObjectReader.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// The user service's reply envelope: "status" (1 means success), the
// request's record under "data" and an "error" text.
template <JsonRecord T> struct APIResponse
{
    qint64 status = 0;
    std::optional<T> data;
    std::optional<QString> error;

    static Result<APIResponse> fromJson(const QJsonValue &json, const JsonPath &path)
    {
        JsonObjectReader reader(json, path);
        APIResponse response;
        reader.required("status", response.status);
        reader.optional("data", response.data);
        reader.optional("error", response.error);
        if (!reader.ok())
            return Failure(reader.error());
        return response;
    }

    static Result<APIResponse> fromJson(const QByteArray &json) { return decodeJson<APIResponse>(json); }
};
