// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JsonPath.h"
#include "Result.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// The nested records of an account.  Each decodes strictly wherever its key
// is present with a non-null value.

struct UserMetadata
{
    bool gdpr = false;
    std::optional<QString> country;

    static Result<UserMetadata> fromJson(const QJsonValue &json, const JsonPath &path);
};

// Whatever the service sends under "auth"; nothing of it is kept.
struct Auth
{
    static Result<Auth> fromJson(const QJsonValue &json, const JsonPath &path);
};

struct ZozavFollow
{
    qint64 following = 0;
    qint64 follower = 0;
    bool followed = false;

    static Result<ZozavFollow> fromJson(const QJsonValue &json, const JsonPath &path);
};

struct FollowSummary
{
    ZozavFollow zozav;

    static Result<FollowSummary> fromJson(const QJsonValue &json, const JsonPath &path);
};

// Whatever the service sends under "presetData" or "preset_data"; nothing of
// it is kept.
struct CloudToneData
{
    static Result<CloudToneData> fromJson(const QJsonValue &json, const JsonPath &path);
};

struct Avatar
{
    std::optional<QString> image;
    std::optional<QString> thumbnail;

    static Result<Avatar> fromJson(const QJsonValue &json, const JsonPath &path);
};

// The signed-in account, from the reply to "/user/me".  Read leniently:
// every key may be absent or null and then takes its default (some taken
// from other keys); a present key of the wrong type, or a present nested
// record that breaks its own rules, fails the whole account.
struct User
{
    QString id; // "_id"
    QString username; // default: email
    Auth auth;
    QString email;
    std::optional<QString> facebookId;
    UserMetadata metadata;
    QString userRole; // "user_role"
    QString lastLogin; // "last_login"
    QString dateJoined; // "date_joined"
    QString userId; // "user_id", default: id
    QString fullName; // "full_name", default: the names, else username
    QString firstName; // "first_name"
    QString lastName; // "last_name"
    std::optional<QString> title;
    std::optional<QString> gender;
    std::optional<QString> profileImageUrl;
    std::optional<QString> profileThumbUrl;
    std::optional<QString> facebookImageUrl;
    std::optional<QString> facebookThumbUrl;
    bool isEmailVerified = false; // "is_email_verified"
    std::optional<QString> country;
    std::optional<QString> description;
    std::optional<QString> websiteUrl;
    std::optional<QString> birthday;
    std::optional<QString> locale;
    std::optional<QString> selectedCountry;
    FollowSummary followSummary; // "followSummary", else "follow_summary"
    CloudToneData presetData; // "presetData", else "preset_data"
    Avatar avatar;

    static Result<User> fromJson(const QJsonValue &json, const JsonPath &path);
    static Result<User> fromJson(const QByteArray &json);
};
