// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "User.h"

#include "JsonObjectReader.h"

#include <QStringList>

namespace {

// An optional key whose absence or null gives `fallback`.
template <typename T> T readOr(JsonObjectReader &reader, const char *key, T fallback)
{
    // When the reader leaves `value` empty, the fallback is returned instead.
    std::optional<T> value;
    reader.optional(key, value);
    return value ? std::move(*value) : std::move(fallback);
}

// The first of two spellings of a key that holds a value.
template <typename T>
std::optional<T> readEitherKey(JsonObjectReader &reader, const char *key, const char *otherKey)
{
    // The second spelling is read only when the first gave nothing and the reader has not failed.
    // When both are present, the first wins.
    std::optional<T> value;
    reader.optional(key, value);
    if (!value && reader.ok())
        reader.optional(otherKey, value);
    return value;
}

} // namespace

Result<UserMetadata> UserMetadata::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    UserMetadata metadata;
    // Only "gdpr" is required. A missing "country" leaves the field empty.
    reader.required("gdpr", metadata.gdpr);
    reader.optional("country", metadata.country);
    if (!reader.ok())
        return Failure(reader.error());
    return metadata;
}

// Any value, including a non-object, decodes to an empty Auth. This never fails.
Result<Auth> Auth::fromJson(const QJsonValue &, const JsonPath &)
{
    return Auth {};
}

Result<ZozavFollow> ZozavFollow::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    ZozavFollow follow;
    reader.required("following", follow.following);
    reader.required("follower", follow.follower);
    reader.required("followed", follow.followed);
    if (!reader.ok())
        return Failure(reader.error());
    return follow;
}

Result<FollowSummary> FollowSummary::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    FollowSummary summary;
    reader.required("zozav", summary.zozav);
    if (!reader.ok())
        return Failure(reader.error());
    return summary;
}

// Like Auth, the content is ignored and an empty record is returned.
Result<CloudToneData> CloudToneData::fromJson(const QJsonValue &, const JsonPath &)
{
    return CloudToneData {};
}

Result<Avatar> Avatar::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    Avatar avatar;
    reader.optional("image", avatar.image);
    reader.optional("thumbnail", avatar.thumbnail);
    if (!reader.ok())
        return Failure(reader.error());
    return avatar;
}

Result<User> User::fromJson(const QJsonValue &json, const JsonPath &path)
{
    // The order matters: some defaults are other keys' values.
    JsonObjectReader reader(json, path);
    User user;
    user.id = readOr(reader, "_id", QString());
    user.email = readOr(reader, "email", QString());
    user.username = readOr(reader, "username", user.email);
    user.auth = readOr(reader, "auth", Auth {});
    reader.optional("facebook_id", user.facebookId);
    user.metadata = readOr(reader, "metadata", UserMetadata {});
    user.userRole = readOr(reader, "user_role", QString());
    user.lastLogin = readOr(reader, "last_login", QString());
    user.dateJoined = readOr(reader, "date_joined", QString());
    // Defaults to "_id", so a reply without "user_id" reuses that id.
    user.userId = readOr(reader, "user_id", user.id);
    user.firstName = readOr(reader, "first_name", QString());
    user.lastName = readOr(reader, "last_name", QString());

    // Non-empty name parts joined by a space: "Ann" and "Lee" give "Ann Lee", and "Ann" with an
    // empty last name gives "Ann". When both parts are empty, the default is the username.
    QStringList names;
    for (const QString &part : { user.firstName, user.lastName }) {
        if (!part.isEmpty())
            names << part;
    }
    const QString joined = names.join(QLatin1Char(' '));
    user.fullName = readOr(reader, "full_name", joined.isEmpty() ? user.username : joined);

    reader.optional("title", user.title);
    reader.optional("gender", user.gender);
    reader.optional("profile_image_url", user.profileImageUrl);
    reader.optional("profile_thumb_url", user.profileThumbUrl);
    reader.optional("facebook_image_url", user.facebookImageUrl);
    reader.optional("facebook_thumb_url", user.facebookThumbUrl);
    user.isEmailVerified = readOr(reader, "is_email_verified", false);
    reader.optional("country", user.country);
    reader.optional("description", user.description);
    reader.optional("website_url", user.websiteUrl);
    reader.optional("birthday", user.birthday);
    reader.optional("locale", user.locale);
    reader.optional("selected_country", user.selectedCountry);
    // Accepts "followSummary" or "follow_summary". An empty FollowSummary stands in when neither
    // holds a value.
    user.followSummary
        = readEitherKey<FollowSummary>(reader, "followSummary", "follow_summary").value_or(FollowSummary {});
    user.presetData
        = readEitherKey<CloudToneData>(reader, "presetData", "preset_data").value_or(CloudToneData {});
    user.avatar = readOr(reader, "avatar", Avatar {});
    // A single check after every key has been read. Any failure along the way drops the whole
    // user.
    if (!reader.ok())
        return Failure(reader.error());
    return user;
}

Result<User> User::fromJson(const QByteArray &json)
{
    // The byte form goes through the shared decodeJson<User> helper.
    return decodeJson<User>(json);
}
