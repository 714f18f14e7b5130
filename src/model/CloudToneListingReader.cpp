// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudToneListingReader.h"

#include "JsonPullReader.h"

#include <array>
#include <string_view>

namespace {

// The keys each record reads, in the byte order a QJsonObject writes them
// (the order the content service's replies come in), so a record in that
// order finds each key at the first try.
enum ToneKey : int {
    // Each value is both the index of its name in toneKeys and its bit in readObject's mask of
    // keys seen, so the enum and toneKeys must stay in the same order.
    Id,
    ActiveEffects,
    Category,
    CommentsList,
    CreatedOn,
    Creator,
    CreatorId,
    Description,
    ImageUrl,
    IsFeatured,
    LicenseTier,
    Name,
    NumComments,
    NumDownloads,
    NumLikes,
    PresetData,
    PresetFeatures,
    PresetFor,
    PresetMeta,
    PresetScene,
    RatingAvg,
    RatingCount,
    RatingSum,
    SignalChainType,
    Status,
    Tags,
    ThumbUrl,
    UpdatedOn,
    UserLiked,
    Version,
    // Counts the 30 keys. It sizes toneKeys and must stay below 64, the number of bits in
    // readObject's mask.
    ToneKeyCount
};

// Byte order puts "_id" first, because '_' sorts before every lowercase letter, and "creator"
// before "creator_id", because a prefix sorts first. Each name is matched exactly, byte for byte
// and case-sensitively.
constexpr std::array<std::string_view, ToneKeyCount> toneKeys { "_id", "active_effects", "category",
    "comments_list", "created_on", "creator", "creator_id", "description", "image_url", "is_featured",
    "license_tier", "name", "num_comments", "num_downloads", "num_likes", "preset_data", "preset_features",
    "preset_for", "preset_meta", "preset_scene", "rating_avg", "rating_count", "rating_sum",
    "signal_chain_type", "status", "tags", "thumb_url", "updated_on", "user_liked", "version" };

// The mask bit of a key index. For example, bit(Name) is 1 << 11, which is 2048.
constexpr quint64 bit(int key)
{
    return quint64(1) << key;
}

// The lowest `count` bits set. For example, allOf(5) is 0b11111 (31) and allOf(1) is 1. `count`
// must be below 64, or the shift overflows.
constexpr quint64 allOf(int count)
{
    return (quint64(1) << count) - 1;
}

// The nine keys a tone may lack. readTone requires the other 21 of the 30 keys.
constexpr quint64 optionalToneKeys = bit(Description) | bit(Tags) | bit(PresetFeatures) | bit(LicenseTier)
    | bit(ImageUrl) | bit(ThumbUrl) | bit(Version) | bit(PresetData) | bit(PresetMeta);

// As with ToneKey, each index is the position of its name in the array beside it.
enum ProfileKey : int { ProfileId, Followed, FullName, ProfileImageUrl, ProfileThumbUrl, ProfileKeyCount };
constexpr std::array<std::string_view, ProfileKeyCount> profileKeys { "_id", "followed", "full_name",
    "profile_image_url", "profile_thumb_url" };

enum CreatorKey : int { CreatorOwnId, Userprofile, CreatorKeyCount };
constexpr std::array<std::string_view, CreatorKeyCount> creatorKeys { "_id", "userprofile" };

enum VersionKey : int { Major, Minor, VersionKeyCount };
constexpr std::array<std::string_view, VersionKeyCount> versionKeys { "major", "minor" };

constexpr std::array<std::string_view, 1> metaKeys { "dspId" };

// The index of `key` in `names`, or -1; tries `hint` (the index after the
// last key found) first.
template <std::size_t N>
int keyIndex(const std::array<std::string_view, N> &names, QByteArrayView key, std::size_t &hint)
{
    // Views the key's bytes as a std::string_view so it compares directly with the names.
    const std::string_view text(key.data(), std::size_t(key.size()));
    // The fast path: after "_id" (index 0) the hint is 1, so a following "active_effects" matches
    // at the first comparison. The post-increment returns the index and moves the hint on.
    if (hint < N && names[hint] == text)
        return int(hint++);
    // Keys out of order, or after a skipped one, fall back to a scan from the start, which then
    // resets the hint.
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) {
            hint = i + 1;
            return int(i);
        }
    }
    // Not one of the names. readObject passes over such a member.
    return -1;
}

// Reads one object: each member named in `names` through `readMember(index)`,
// every other member passed over.  Declines a repeated key it reads (which
// of the two counts is the general reader's affair) and a missing required
// one.
template <std::size_t N, typename ReadMember>
bool readObject(JsonPullReader &reader, const std::array<std::string_view, N> &names, quint64 required,
    ReadMember readMember)
{
    // One bit of `seen` is needed for each name.
    static_assert(N < 64);
    if (!reader.beginObject())
        return false;
    // The bits of the names read so far. These are checked against `required` at the end and
    // against repeats on the way.
    quint64 seen = 0;
    std::size_t hint = 0;
    QByteArrayView key;
    bool has = false;
    while (true) {
        if (!reader.nextKey(key, has))
            return false;
        // The object has closed. It counts only when every required bit was seen. For example, a
        // creator with only "_id" has seen 1 against required 3, and is declined.
        if (!has)
            return (seen & required) == required;
        const int index = keyIndex(names, key, hint);
        // Members the record does not read are skipped, so extra keys in a reply never decline it.
        if (index < 0) {
            if (!reader.skipValue())
                return false;
            continue;
        }
        // A repeated key declines the whole read, so the caller decodes the bytes the general way.
        // It also means no list or text is ever read into twice.
        if (seen & bit(index))
            return false;
        seen |= bit(index);
        // A member of the wrong type, or one that fails to read, declines the whole object.
        if (!readMember(index))
            return false;
    }
}

// A member that may hold null (no value then) or a value `read` reads.
template <typename T, typename Read>
bool readNullable(JsonPullReader &reader, std::optional<T> &out, Read read)
{
    // When takeNull reports a null, the member has no value.
    if (reader.takeNull()) {
        out.reset();
        return true;
    }
    // Emplaces a fresh value for `read` to fill. On failure the caller abandons the whole read, so
    // a half-filled value is never returned.
    return read(out.emplace());
}

bool readOptional(JsonPullReader &reader, std::optional<QString> &out)
{
    return readNullable(reader, out, [&](QString &text) { return reader.readString(text); });
}

// Appends the strings of one JSON array to `out`. Any element that is not a string declines the
// array.
bool readStrings(JsonPullReader &reader, QStringList &out)
{
    if (!reader.beginArray())
        return false;
    bool has = false;
    while (true) {
        if (!reader.nextElement(has))
            return false;
        if (!has)
            return true;
        // Appends an empty text and reads the element into it in place.
        if (!reader.readString(out.emplace_back()))
            return false;
    }
}

bool readOptional(JsonPullReader &reader, std::optional<QStringList> &out)
{
    return readNullable(reader, out, [&](QStringList &texts) { return readStrings(reader, texts); });
}

// "preset_data": null, or a string kept through CloudTone::takePresetData;
// one too long as written to hold a tone is checked, never decoded.
bool readPresetData(JsonPullReader &reader, CloudTone &tone)
{
    // Resets both fields first, so a null leaves the tone with no text and no flag.
    tone.presetData.reset();
    tone.presetDataTooLarge = false;
    if (reader.takeNull())
        return true;
    QString text;
    bool tooLong = false;
    // With the limit, a string longer as written than six times a tone's budget sets tooLong and
    // is passed over rather than kept.
    if (!reader.readString(text, CloudTone::presetDataMaximumWrittenBytes, tooLong))
        return false;
    if (tooLong)
        tone.presetDataTooLarge = true;
    else
        tone.takePresetData(std::move(text));
    return true;
}

bool readProfile(JsonPullReader &reader, CloudToneCreatorProfile &profile)
{
    // Required mask: allOf(5) is 0b11111, less bits 3 and 4 (the two URLs), gives 0b00111. So
    // "_id", "followed" and "full_name" must be present.
    return readObject(reader, profileKeys,
        allOf(ProfileKeyCount) & ~(bit(ProfileImageUrl) | bit(ProfileThumbUrl)), [&](int key) {
            switch (key) {
            case ProfileId:
                return reader.readString(profile.id);
            case Followed:
                return reader.readBool(profile.followed);
            case FullName:
                return reader.readString(profile.fullName);
            case ProfileImageUrl:
                return readOptional(reader, profile.profileImageUrl);
            case ProfileThumbUrl:
                return readOptional(reader, profile.profileThumbUrl);
            }
            // Not reached for indexes keyIndex returns; it gives the lambda a return on every
            // path.
            return false;
        });
}

bool readCreator(JsonPullReader &reader, CloudToneCreator &creator)
{
    return readObject(reader, creatorKeys, allOf(CreatorKeyCount), [&](int key) {
        // With only two names, any index other than CreatorOwnId is "userprofile".
        return key == CreatorOwnId ? reader.readString(creator.id) : readProfile(reader, creator.userprofile);
    });
}

bool readVersion(JsonPullReader &reader, std::optional<CloudToneVersion> &out)
{
    // A null version leaves nullopt. Otherwise both "major" and "minor" are required and read as
    // whole numbers.
    return readNullable(reader, out, [&](CloudToneVersion &version) {
        return readObject(reader, versionKeys, allOf(VersionKeyCount),
            [&](int key) { return reader.readWholeNumber(key == Major ? version.major : version.minor); });
    });
}

bool readMeta(JsonPullReader &reader, std::optional<CloudToneMeta> &out)
{
    return readNullable(reader, out, [&](CloudToneMeta &meta) {
        // The single name "dspId" is required (allOf(1) is 1), so the lambda ignores the index.
        return readObject(reader, metaKeys, allOf(1), [&](int) { return readStrings(reader, meta.dspId); });
    });
}

bool readTone(JsonPullReader &reader, CloudTone &tone)
{
    // Required mask: all 30 bits less the nine optional ones. A tone lacking, say, "num_likes" is
    // declined.
    return readObject(reader, toneKeys, allOf(ToneKeyCount) & ~optionalToneKeys, [&](int key) {
        switch (ToneKey(key)) {
        case Id:
            return reader.readString(tone.id);
        case ActiveEffects:
            return reader.readString(tone.activeEffects);
        case Category:
            return reader.readString(tone.category);
        case CommentsList:
            return readStrings(reader, tone.commentsList);
        case CreatedOn:
            return reader.readString(tone.createdOn);
        case Creator:
            return readCreator(reader, tone.creator);
        case CreatorId:
            return reader.readString(tone.creatorId);
        case Description:
            return readOptional(reader, tone.description);
        case ImageUrl:
            return readOptional(reader, tone.imageUrl);
        case IsFeatured:
            return reader.readBool(tone.isFeatured);
        case LicenseTier:
            return readOptional(reader, tone.licenseTier);
        case Name:
            return reader.readString(tone.name);
        case NumComments:
            return reader.readWholeNumber(tone.numComments);
        case NumDownloads:
            return reader.readWholeNumber(tone.numDownloads);
        case NumLikes:
            return reader.readWholeNumber(tone.numLikes);
        case PresetData:
            return readPresetData(reader, tone);
        case PresetFeatures:
            return readOptional(reader, tone.presetFeatures);
        case PresetFor:
            return reader.readString(tone.presetFor);
        case PresetMeta:
            return readMeta(reader, tone.presetMeta);
        case PresetScene:
            return readStrings(reader, tone.presetScene);
        case RatingAvg:
            return reader.readWholeNumber(tone.ratingAvg);
        case RatingCount:
            return reader.readWholeNumber(tone.ratingCount);
        case RatingSum:
            return reader.readWholeNumber(tone.ratingSum);
        case SignalChainType:
            return reader.readString(tone.signalChainType);
        case Status:
            return reader.readWholeNumber(tone.status);
        case Tags:
            return readOptional(reader, tone.tags);
        case ThumbUrl:
            return readOptional(reader, tone.thumbUrl);
        case UpdatedOn:
            return reader.readString(tone.updatedOn);
        case UserLiked:
            return reader.readBool(tone.userLiked);
        case Version:
            return readVersion(reader, tone.version);
        // keyIndex never yields the count, so this falls through to false.
        case ToneKeyCount:
            break;
        }
        return false;
    });
}

} // namespace

namespace CloudToneListingReader {

std::optional<QList<CloudTone>> read(QByteArrayView json)
{
    JsonPullReader reader(json);
    // A listing must be a JSON array at the top level.
    if (!reader.beginArray())
        return std::nullopt;
    QList<CloudTone> tones;
    bool has = false;
    while (true) {
        if (!reader.nextElement(has))
            return std::nullopt;
        if (!has)
            break;
        // Appends a default tone for readTone to fill. One tone it cannot read declines the whole
        // listing.
        if (!readTone(reader, tones.emplace_back()))
            return std::nullopt;
    }
    // Anything after the closing bracket declines the listing as well.
    if (!reader.atEnd())
        return std::nullopt;
    // Logs dropped texts only once the whole listing has been read. A declined listing, which the
    // caller decodes again, logs nothing here.
    for (const CloudTone &tone : std::as_const(tones))
        tone.logDroppedPresetData();
    return tones;
}

std::optional<CloudTone> readOne(QByteArrayView json)
{
    // Details are one bare tone object, with no surrounding array.
    JsonPullReader reader(json);
    CloudTone tone;
    // The same checks as a listing: the tone must read, and nothing may follow it.
    if (!readTone(reader, tone) || !reader.atEnd())
        return std::nullopt;
    tone.logDroppedPresetData();
    return tone;
}

} // namespace CloudToneListingReader
