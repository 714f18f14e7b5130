// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudToneRecords.h"
#include "JsonBudget.h"
#include "JsonPath.h"
#include "Result.h"
#include "ToneImage.h"
#include "ZozavTonePayload.h"

#include <QByteArray>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ToneDetailsClient;

// One ToneShare tone as the content service lists it, decoded strictly from
// its snake_case keys.  A plain value; the library store replaces numLikes
// and userLiked in its copies when the user likes or unlikes the tone, and
// no other field changes after decoding.
struct CloudTone
{
    QString id; // "_id", the identity
    QString name; // "name"
    QString category; // "category"
    std::optional<QString> description; // "description"
    std::optional<QStringList> tags; // "tags"
    bool isFeatured = false; // "is_featured"
    std::optional<QStringList> presetFeatures; // "preset_features"
    QStringList presetScene; // "preset_scene"
    std::optional<QString> licenseTier; // "license_tier"
    qint64 status = 0; // "status"
    QString creatorId; // "creator_id"
    QString presetFor; // "preset_for"
    QString signalChainType; // "signal_chain_type"
    QString activeEffects; // "active_effects", identifiers joined by commas
    std::optional<QString> imageUrl; // "image_url"
    std::optional<QString> thumbUrl; // "thumb_url"
    qint64 numLikes = 0; // "num_likes"
    qint64 numComments = 0; // "num_comments"
    qint64 numDownloads = 0; // "num_downloads"
    qint64 ratingSum = 0; // "rating_sum"
    qint64 ratingAvg = 0; // "rating_avg"
    qint64 ratingCount = 0; // "rating_count"
    QString createdOn; // "created_on", kept as text
    QString updatedOn; // "updated_on", kept as text
    std::optional<CloudToneVersion> version; // "version"
    std::optional<QString> presetData; // "preset_data", the tone as JSON text
    std::optional<CloudToneMeta> presetMeta; // "preset_meta"
    CloudToneCreator creator; // "creator"
    QStringList commentsList; // "comments_list"
    bool userLiked = false; // "user_liked", the signed-in user likes it
    // "preset_data" held a text longer than any tone (past the size of
    // JsonBudget::tonePayload in UTF-8); it was dropped when read, and
    // presetData is empty.  A tone never holds such a text, so a listing
    // never carries one to where it would be parsed.
    bool presetDataTooLarge = false;

    // Holds one normalised payload in the payload cache.
    struct CachedPayload
    {
        ZozavTonePayload value;
    };

    // Equal exactly when id, userLiked and numLikes are: a change of the like
    // state makes a record unequal to its former self, nothing else does.
    friend bool operator==(const CloudTone &a, const CloudTone &b)
    {
        return a.id == b.id && a.userLiked == b.userLiked && a.numLikes == b.numLikes;
    }

    // The most bytes a "preset_data" string may take as written in JSON and
    // still hold a text that fits the budget of a tone: an escape ("\u0041")
    // takes at most six for each byte of its text.  A reader may pass over a
    // longer one unread.
    static constexpr qsizetype presetDataMaximumWrittenBytes = 6 * JsonBudget::tonePayload().maximumBytes;

    // Keeps `text` as the tone's presetData, or drops it (and sets
    // presetDataTooLarge) when it is longer in UTF-8 than a tone may be.
    // Both decoders read "preset_data" through it.
    void takePresetData(QString text);
    // Notes a presetData dropped on reading in the model's log.
    void logDroppedPresetData() const;

    static Result<CloudTone> fromJson(const QJsonValue &json, const JsonPath &path);
    static Result<CloudTone> fromJson(const QByteArray &json);
    // A listing: one JSON array of tones; one bad tone fails the whole list.
    static Result<QList<CloudTone>> listFromJson(const QByteArray &json);

    // The tone's picture for the browser.  The gain category comes from the
    // fourth identifier of preset_meta when it lists four or more, else from
    // the first amp of active_effects; clean when that names no amp.  The
    // address is the artwork address of ToneImageAddress::ofTone; a tone
    // without one that may be fetched shows its category.
    ToneImage toneImage() const;

    // Fills the gaps in a ToneShare payload's descriptive text with this
    // record's own data (trimmed icon, description and version; "icon.png";
    // the record's description, name and version).  Never fails.
    ZozavTonePayload normalizedPayload(ZozavTonePayload payload) const;

    // Normalised payloads by tone id, for the whole process: at most 100
    // entries, filled only by loadPayload.  Main thread only.
    static QCache<QString, CachedPayload> &payloadCache();

    // The tone's payload: from the cache, else from its own "preset_data",
    // else from the content service's details of the tone (through a valid
    // session), normalised and cached under this tone's id.  Throws the
    // session's and the request's errors unchanged, the client's no-data
    // error when the details lack "preset_data", and JsonDecodingError when
    // their "preset_data" is not a tone (or was too large to be one).  A
    // text is parsed only within the budget of a tone, so no load holds the
    // main thread for long.  Main thread only; `client` must outlive the
    // load.
    QCoro::Task<ZozavTonePayload> loadPayload(ToneDetailsClient &client) const;
};

// Combines id, userLiked (one byte) and numLikes, so equal tones hash equally.
size_t qHash(const CloudTone &tone, size_t seed = 0) noexcept;
