// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneReference.h"

#include "AmpGainCategory.h"
#include "ToneImageAddress.h"
#include "UserTone.h"

ToneReference ToneReference::fromUserTone(const UserTone &userTone, ZozavTonePayload payload)
{
    ToneReference reference;
    // The standard UUID text in upper case: 8-4-4-4-12 hexadecimal digits.
    reference.id = QStringLiteral("local-") + userTone.id.toString(QUuid::WithoutBraces).toUpper();
    reference.name = userTone.name;
    reference.payload = std::move(payload);
    // A saved tone's picture is always a category image, never an address.
    reference.image = ToneImage::category(userTone.gainCategory());
    reference.userToneId = userTone.id;
    return reference;
}

ToneReference ToneReference::fromCloudTone(const CloudTone &cloudTone, ZozavTonePayload payload)
{
    std::optional<AmpGainCategory> found;
    // Index 3 is the fourth effect. With three or fewer effects, or an id that categoryForAmpId
    // does not map, found stays empty and the category is Clean.
    if (payload.sigpath.size() >= 4)
        found = AmpGainCategory::categoryForAmpId(payload.sigpath.at(3).dspId);
    const AmpGainCategory category = found.value_or(AmpGainCategory::Clean);

    ToneReference reference;
    reference.id = QStringLiteral("cloud-") + cloudTone.id;
    reference.name = cloudTone.name;
    reference.payload = std::move(payload);
    // The URL image stores the key text rather than the raw field, so the views look it up under
    // the same address that ToneImageAddress keys use.
    if (const std::optional<QUrl> address = ToneImageAddress::ofTone(cloudTone))
        reference.image = ToneImage::url(ToneImageAddress::key(*address), category);
    else
        reference.image = ToneImage::category(category);
    reference.creatorName = cloudTone.creator.userprofile.fullName;
    reference.cloudToneId = cloudTone.id;
    // Keeps a full copy of the record alongside the fields taken from it.
    reference.sourceCloudTone = cloudTone;
    return reference;
}

size_t qHash(const ToneReference &reference, size_t seed) noexcept
{
    // Hashes only the id, matching operator==, so references that compare equal hash equally.
    return qHash(reference.id, seed);
}
