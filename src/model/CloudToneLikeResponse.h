// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonPath.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// The content service's reply to liking or unliking a tone.
struct CloudToneLikeResponse
{
    bool success = false;
    qint64 numLikes = 0; // "num_likes"

    static Result<CloudToneLikeResponse> fromJson(const QJsonValue &json, const JsonPath &path);
    static Result<CloudToneLikeResponse> fromJson(const QByteArray &json);
};
