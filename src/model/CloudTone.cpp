// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudTone.h"

#include "CloudToneListingReader.h"
#include "JsonObjectReader.h"
#include "ModelLogging.h"
#include "ToneImageAddress.h"

Result<CloudTone> CloudTone::fromJson(const QJsonValue &json, const JsonPath &path)
{
    // Every field is read before ok() is checked, so any failing required field fails the whole
    // tone with reader.error().
    JsonObjectReader reader(json, path);
    CloudTone tone;
    reader.required("_id", tone.id);
    reader.required("name", tone.name);
    reader.required("category", tone.category);
    reader.optional("description", tone.description);
    reader.optional("tags", tone.tags);
    reader.required("is_featured", tone.isFeatured);
    reader.optional("preset_features", tone.presetFeatures);
    reader.required("preset_scene", tone.presetScene);
    reader.optional("license_tier", tone.licenseTier);
    reader.required("status", tone.status);
    reader.required("creator_id", tone.creatorId);
    reader.required("preset_for", tone.presetFor);
    reader.required("signal_chain_type", tone.signalChainType);
    reader.required("active_effects", tone.activeEffects);
    reader.optional("image_url", tone.imageUrl);
    reader.optional("thumb_url", tone.thumbUrl);
    reader.required("num_likes", tone.numLikes);
    reader.required("num_comments", tone.numComments);
    reader.required("num_downloads", tone.numDownloads);
    reader.required("rating_sum", tone.ratingSum);
    reader.required("rating_avg", tone.ratingAvg);
    reader.required("rating_count", tone.ratingCount);
    reader.required("created_on", tone.createdOn);
    reader.required("updated_on", tone.updatedOn);
    reader.optional("version", tone.version);
    // preset_data goes through takePresetData only when present and not null; otherwise presetData
    // stays as default-constructed.
    if (std::optional<QString> presetData; reader.optional("preset_data", presetData) && presetData)
        tone.takePresetData(std::move(*presetData));
    reader.optional("preset_meta", tone.presetMeta);
    reader.required("creator", tone.creator);
    reader.required("comments_list", tone.commentsList);
    reader.required("user_liked", tone.userLiked);
    if (!reader.ok())
        return Failure(reader.error());
    // Logged only after the read succeeded, so a tone that fails to parse reports no dropped data.
    tone.logDroppedPresetData();
    return tone;
}

void CloudTone::takePresetData(QString text)
{
    // Its length in UTF-8, the form it is parsed in.
    qsizetype bytes = text.size();
    // Each UTF-16 unit counts 1, plus 1 from U+0080 and 2 from U+0800; a surrogate gets 1 more, so
    // a pair totals 4. "é" counts 2, "€" 3.
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() >= 0x80)
            bytes += c.unicode() >= 0x800 && !c.isSurrogate() ? 2 : 1;
    }
    // Within the tone payload budget the text is kept and the flag cleared; above it the text is
    // dropped and the flag set for logDroppedPresetData.
    if (bytes <= JsonBudget::tonePayload().maximumBytes) {
        presetData = std::move(text);
        presetDataTooLarge = false;
    } else {
        presetData.reset();
        presetDataTooLarge = true;
    }
}

void CloudTone::logDroppedPresetData() const
{
    if (presetDataTooLarge) {
        qCWarning(lcModel).noquote() << "Dropped the preset_data of tone" << id
                                     << "on reading: longer than any tone";
    }
}

Result<CloudTone> CloudTone::fromJson(const QByteArray &json)
{
    // The listing reader is tried first; when it returns nothing, the generic decoder reads the
    // same bytes and reports its own failure.
    if (std::optional<CloudTone> tone = CloudToneListingReader::readOne(json))
        return std::move(*tone);
    return decodeJson<CloudTone>(json);
}

Result<QList<CloudTone>> CloudTone::listFromJson(const QByteArray &json)
{
    if (std::optional<QList<CloudTone>> tones = CloudToneListingReader::read(json))
        return std::move(*tones);
    return decodeJsonList<CloudTone>(json);
}

ToneImage CloudTone::toneImage() const
{
    std::optional<AmpGainCategory> found;
    // With at least four preset_meta identifiers only the fourth is looked up; otherwise the first
    // known amp in active_effects, so "Foo,Plexi" gives Crunch.
    if (presetMeta && presetMeta->dspId.size() >= 4)
        found = AmpGainCategory::categoryForAmpId(presetMeta->dspId.at(3));
    else
        found = AmpGainCategory::categoryForAmpIdList(activeEffects);
    // An unknown amp still gets the Clean picture and colour.
    const AmpGainCategory category = found.value_or(AmpGainCategory::Clean);

    // A picture address wins over the category picture, and the category goes along with it.
    if (const std::optional<QUrl> address = ToneImageAddress::ofTone(*this))
        return ToneImage::url(ToneImageAddress::key(*address), category);
    return ToneImage::category(category);
}

ZozavTonePayload CloudTone::normalizedPayload(ZozavTonePayload payload) const
{
    ZozavTonePayload::Meta &meta = payload.meta;
    const QString icon = meta.icon.trimmed();
    const QString description = meta.description.trimmed();
    QString versionText = meta.version.trimmed();

    // An empty or "0" version counts as unset and is filled from the tone's own: major 2, minor 5
    // gives "2.5"; without one it stays "0".
    if (versionText.isEmpty() || versionText == QLatin1String("0")) {
        versionText
            = version ? QStringLiteral("%1.%2").arg(version->major).arg(version->minor) : QStringLiteral("0");
    }
    meta.version = versionText;
    // Blank values, after trimming, take defaults: "icon.png", and the tone's description or an
    // empty text.
    meta.icon = icon.isEmpty() ? QStringLiteral("icon.png") : icon;
    meta.description = description.isEmpty() ? this->description.value_or(QString()) : description;
    // The name is not trimmed; only an empty name takes the tone's name.
    if (meta.name.isEmpty())
        meta.name = name;
    return payload;
}

size_t qHash(const CloudTone &tone, size_t seed) noexcept
{
    // Mixes the id, the liked flag and the like count, so the hash changes when a tone is liked.
    return qHashMulti(seed, tone.id, quint8(tone.userLiked), tone.numLikes);
}
