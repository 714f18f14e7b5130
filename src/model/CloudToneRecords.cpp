// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudToneRecords.h"

#include "JsonObjectReader.h"

namespace {

// Hashes a presence flag (0 or 1) before the text, so an absent text and a present one differ even
// before any text is hashed.
size_t hashOptionalText(const std::optional<QString> &text, size_t seed) noexcept
{
    seed = qHashMulti(seed, quint8(text.has_value()));
    return text ? qHashMulti(seed, *text) : seed;
}

} // namespace

// Both keys are required. As in each decoder here, reader.ok() is checked once, after all the
// reads.
Result<CloudToneVersion> CloudToneVersion::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    CloudToneVersion version;
    reader.required("major", version.major);
    reader.required("minor", version.minor);
    if (!reader.ok())
        return Failure(reader.error());
    return version;
}

// "dspId" is required and holds the identifiers in slot order.
Result<CloudToneMeta> CloudToneMeta::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    CloudToneMeta meta;
    reader.required("dspId", meta.dspId);
    if (!reader.ok())
        return Failure(reader.error());
    return meta;
}

// Only the two picture addresses are optional. When absent or null they stay nullopt.
Result<CloudToneCreatorProfile> CloudToneCreatorProfile::fromJson(
    const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    CloudToneCreatorProfile profile;
    reader.required("_id", profile.id);
    reader.required("full_name", profile.fullName);
    reader.optional("profile_image_url", profile.profileImageUrl);
    reader.optional("profile_thumb_url", profile.profileThumbUrl);
    reader.required("followed", profile.followed);
    if (!reader.ok())
        return Failure(reader.error());
    return profile;
}

Result<CloudToneCreator> CloudToneCreator::fromJson(const QJsonValue &json, const JsonPath &path)
{
    JsonObjectReader reader(json, path);
    CloudToneCreator creator;
    reader.required("_id", creator.id);
    reader.required("userprofile", creator.userprofile);
    if (!reader.ok())
        return Failure(reader.error());
    return creator;
}

// Hashes the fields in the same order as the defaulted operator==, so equal versions hash equally.
size_t qHash(const CloudToneVersion &version, size_t seed) noexcept
{
    return qHashMulti(seed, version.major, version.minor);
}

size_t qHash(const CloudToneMeta &meta, size_t seed) noexcept
{
    // Hashes the identifiers in list order, so the same identifiers in another order may hash
    // differently.
    return qHashRange(meta.dspId.cbegin(), meta.dspId.cend(), seed);
}

size_t qHash(const CloudToneCreatorProfile &profile, size_t seed) noexcept
{
    seed = qHashMulti(seed, profile.id, profile.fullName);
    seed = hashOptionalText(profile.profileImageUrl, seed);
    seed = hashOptionalText(profile.profileThumbUrl, seed);
    // Adds followed as one byte, after the two optional addresses.
    return qHashMulti(seed, quint8(profile.followed));
}

size_t qHash(const CloudToneCreator &creator, size_t seed) noexcept
{
    // The nested profile goes through its own qHash above.
    return qHashMulti(seed, creator.id, creator.userprofile);
}
