// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StandInToneLibrary.h"

#include "EffectCategory.h"
#include "EffectInfo.h"
#include "ZozavTonePayload.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>

namespace {

// generate picks the adjective by i mod 16 and the noun by 5i mod 13, so index 3 gives "Dusty
// Roar"; since 5 and 13 share no factor, every noun comes up within thirteen tones.
const char *const adjectives[] = { "Velvet", "Glass", "Molten", "Dusty", "Electric", "Midnight", "Golden",
    "Broken", "Silver", "Wild", "Hollow", "Neon", "Rusty", "Crystal", "Thunder", "Paper" };
const char *const nouns[] = { "Crunch", "Shimmer", "Roar", "Road", "Bloom", "Echo", "Drive", "Canyon", "Tide",
    "Engine", "Halo", "Storm", "Lantern" };

// generate uses these as the tone's tags and picks one of them by index for the description.
QStringList categoryTags(AmpGainCategory category)
{
    switch (category) {
    case AmpGainCategory::Clean:
        return { "clean", "jazz", "funk" };
    case AmpGainCategory::Crunch:
        return { "crunch", "blues", "classic rock" };
    case AmpGainCategory::HighGain:
        return { "metal", "high gain", "lead" };
    case AmpGainCategory::Acoustic:
        return { "acoustic", "folk" };
    case AmpGainCategory::Bass:
        return { "bass", "groove" };
    }
    return {};
}

// Base colour of a tone's pictures; gray is reached only for a category value outside the listed
// cases.
QColor categoryColor(AmpGainCategory category)
{
    switch (category) {
    case AmpGainCategory::Clean:
        return QColor(70, 150, 220);
    case AmpGainCategory::Crunch:
        return QColor(230, 150, 40);
    case AmpGainCategory::HighGain:
        return QColor(200, 40, 50);
    case AmpGainCategory::Acoustic:
        return QColor(150, 110, 60);
    case AmpGainCategory::Bass:
        return QColor(90, 60, 160);
    }
    return Qt::gray;
}

// The SHA-1 of "standin-tone-<index>" is 40 hex digits, of which the first 24 are kept; the same
// index always gives the same id, so libraries generated from the same inputs match.
QString objectId(int index)
{
    // 24 hexadecimal digits, as the service's identifiers look.
    const QByteArray digest
        = QCryptographicHash::hash("standin-tone-" + QByteArray::number(index), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(24));
}

ZozavTonePayload makePayload(const StandInTone &tone, int index)
{
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    for (int slot = 0; slot < tone.chain.size(); ++slot) {
        ZozavTonePayload::Effect effect;
        effect.dspId = tone.chain.at(slot);
        // Slot 3 is always on; other slots are off when index plus slot is a multiple of 3, so
        // index 1 turns slot 2 off and index 2 turns slots 1 and 4 off.
        effect.active = slot == 3 || (index + slot) % 3 != 0;
        const EffectInfo *info = EffectInfo::lookup(effect.dspId);
        // An identifier that EffectInfo does not know gets no parameters rather than failing.
        const qsizetype params = info ? info->params.size() : 0;
        for (qsizetype p = 0; p < params; ++p) {
            // The step runs from 0 to 20, so each value is a twentieth between 0 and 1; index 2,
            // slot 1, parameter 4 gives (14 + 5 + 12) mod 21 = 10, a value of 0.5.
            const int step = (index * 7 + slot * 5 + int(p) * 3) % 21;
            effect.params.append({ p, float(step) / 20.0f });
        }
        payload.sigpath.append(effect);
    }
    payload.meta.name = tone.name;
    // Indices vary which meta fields are filled: there is no icon every sixth tone and no
    // description every fourth, and the version is "0" every third tone, otherwise "1.<index mod
    // 5>", so index 7 gets "1.2".
    payload.meta.icon = index % 6 == 0 ? QString() : QStringLiteral("icon.png");
    payload.meta.description = index % 4 == 0 ? QString() : tone.description;
    payload.meta.version = index % 3 == 0 ? QStringLiteral("0") : QStringLiteral("1.%1").arg(index % 5);
    payload.meta.id = tone.id;
    return payload;
}

QStringList makeChain(AmpGainCategory category, int index)
{
    QStringList chain;
    // There is one entry per effect category, in the order allCases gives, so positions stay
    // fixed; a category with no effects leaves an empty identifier in its place instead of
    // shifting the rest.
    for (const EffectCategory effectCategory : EffectCategory::allCases()) {
        // The amp slot draws from the gain category's own amp list, so a tone's amp fits its
        // category.
        if (effectCategory == EffectCategory::Amp) {
            const QStringList &amps = AmpGainCategory::ampIds(category);
            chain.append(amps.at(index % amps.size()));
            continue;
        }
        const QList<EffectInfo> effects = EffectInfo::effects(effectCategory);
        chain.append(effects.isEmpty() ? QString() : effects.at(index % effects.size()).dspId);
    }
    return chain;
}

QByteArray renderPng(const QColor &color, int size, const QString &seed)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    // Four discs are drawn, each placed and sized by bytes of the seed's MD5: bytes 0–3 give x,
    // 4–7 give y and 8–11 give the radius. At edge 160 a radius is 26 plus 0 to 39 pixels, and the
    // same seed always gives the same picture.
    const QByteArray hash = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        const int x = quint8(hash.at(i)) % size;
        const int y = quint8(hash.at(i + 4)) % size;
        const int r = size / 6 + quint8(hash.at(i + 8)) % (size / 4);
        painter.setBrush(i % 2 ? color.lighter(150) : color.darker(140));
        painter.drawEllipse(QPoint(x, y), r, r);
    }
    // The painter is ended before encoding, so all of the drawing is in the image when it is
    // saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

StandInToneLibrary StandInToneLibrary::generate(const StandInCreator &account, int count)
{
    // Fixed publishers, chosen by index for every tone the account does not publish.
    const StandInCreator creators[]
        = { { "5f1c0a7e9b2d4c3a1e000001", "Ada Strummer" }, { "5f1c0a7e9b2d4c3a1e000002", "Bo Feedback" },
              { "5f1c0a7e9b2d4c3a1e000003", "Cleo Tremolo" }, { "5f1c0a7e9b2d4c3a1e000004", "Dmitri Fuzz" } };
    // A fixed newest time instead of the clock keeps the dates the same on every run.
    const QDateTime newest(QDate(2025, 12, 1), QTime(12, 0), Qt::UTC);
    const auto categories = AmpGainCategory::allCases();

    StandInToneLibrary library;
    for (int i = 0; i < count; ++i) {
        StandInTone tone;
        tone.id = objectId(i);
        tone.name = QStringLiteral("%1 %2").arg(QLatin1String(adjectives[i % std::size(adjectives)]),
            QLatin1String(nouns[(i * 5) % std::size(nouns)]));
        tone.category = categories[i % categories.size()];
        tone.tags = categoryTags(tone.category);
        tone.description = QStringLiteral("A %1 tone for %2.")
                               .arg(tone.category.rawValue(), tone.tags.value(i % tone.tags.size()));
        tone.chain = makeChain(tone.category, i);
        // An index with i mod 5 equal to 4 (4, 9, 14 and so on) belongs to the account; every
        // other index cycles through the four fixed creators.
        tone.creator = i % 5 == 4 ? account : creators[i % std::size(creators)];
        tone.baseLikes = (i * 37) % 500;
        tone.downloads = (i * 91) % 3000 + 10;
        tone.comments = (i * 13) % 40;
        // Each index steps back one day plus a further 977 seconds, so index 2 lies two days and
        // 1954 seconds before the newest time, and a higher index is always older.
        tone.createdOn = newest.addSecs(-qint64(i) * 86400 - i * 977).toString(Qt::ISODate);
        // Tones with i mod 3 equal to 2 leave their preset data out of listings.
        tone.listingCarriesPresetData = i % 3 != 2;
        // By i mod 4: 0 has both pictures, 1 only a thumbnail, 2 neither and 3 only a full
        // picture.
        tone.hasImage = i % 4 != 1 && i % 4 != 2;
        tone.hasThumb = i % 4 != 2 && i % 4 != 3;
        const auto json = makePayload(tone, i).toJson();
        // A payload that yields no JSON falls back to an empty object.
        tone.presetData = json ? json.value() : QByteArray("{}");
        // The index records the position the tone is about to take, which is the list's size
        // before the append.
        library.m_index.insert(tone.id, library.m_tones.size());
        library.m_tones.append(tone);
    }
    return library;
}

const StandInTone *StandInToneLibrary::find(const QString &id) const
{
    const auto it = m_index.constFind(id);
    // The pointer points into m_tones, so it stays valid only while that list is not changed.
    return it == m_index.cend() ? nullptr : &m_tones.at(*it);
}

QJsonObject StandInToneLibrary::toJson(const StandInTone &tone, qint64 numLikes, bool userLiked,
    bool withPresetData, const QUrl &imageBase) const
{
    const auto imageUrl = [&](const QString &file) {
        QUrl url = imageBase;
        url.setPath(url.path() + QStringLiteral("/images/") + file);
        return url.toString();
    };
    QJsonObject profile { { "_id", tone.creator.id }, { "full_name", tone.creator.fullName },
        { "followed", false } };
    // Likes come from the caller rather than baseLikes, so the account's own like can be counted.
    // A tone is featured above 400 base likes, and the rating fields follow the comment count: 5
    // comments give a sum of 20 and an average of 4.
    QJsonObject json {
        { "_id", tone.id },
        { "name", tone.name },
        { "category", tone.category.rawValue() },
        { "description", tone.description },
        { "tags", QJsonArray::fromStringList(tone.tags) },
        { "is_featured", tone.baseLikes > 400 },
        { "preset_scene", QJsonArray { "live", "studio" } },
        { "status", 1 },
        { "creator_id", tone.creator.id },
        { "preset_for", "zozav" },
        { "signal_chain_type", "in1" },
        { "active_effects", tone.chain.join(u',') },
        { "num_likes", numLikes },
        { "num_comments", tone.comments },
        { "num_downloads", tone.downloads },
        { "rating_sum", tone.comments * 4 },
        { "rating_avg", tone.comments ? 4 : 0 },
        { "rating_count", tone.comments },
        { "created_on", tone.createdOn },
        { "updated_on", tone.createdOn },
        { "version", QJsonObject { { "major", 1 }, { "minor", int(tone.baseLikes % 4) } } },
        { "preset_meta", QJsonObject { { "dspId", QJsonArray::fromStringList(tone.chain) } } },
        { "creator", QJsonObject { { "_id", tone.creator.id }, { "userprofile", profile } } },
        { "comments_list", QJsonArray {} },
        { "user_liked", userLiked },
    };
    if (tone.hasImage)
        json.insert("image_url", imageUrl(tone.id + QStringLiteral(".png")));
    if (tone.hasThumb)
        json.insert("thumb_url", imageUrl(tone.id + QStringLiteral("-thumb.png")));
    if (withPresetData)
        json.insert("preset_data", QString::fromUtf8(tone.presetData));
    return json;
}

void StandInToneLibrary::giveEveryToneArtwork()
{
    // Only full pictures are switched on; each tone's thumbnail flag stays as it was.
    for (StandInTone &tone : m_tones)
        tone.hasImage = true;
}

void StandInToneLibrary::setPictureEdge(int edge)
{
    // The edge is clamped to at least 1, and the cache is cleared so that later pictures are drawn
    // at the new edge.
    m_pictureEdge = std::max(edge, 1);
    m_images.clear();
}

void StandInToneLibrary::setPictureBombEdge(int edge, int bitsPerChannel, bool alpha)
{
    m_pictureBombEdge = std::max(edge, 0);
    // Only exactly 16 bits selects a 64-bit format, with or without alpha; any other value gives
    // 32-bit RGB. The old picture is dropped so the next request encodes the new size, and an edge
    // of 0 or less switches back to the library's own pictures.
    m_pictureBombFormat = bitsPerChannel != 16 ? QImage::Format_RGB32
        : alpha                                ? QImage::Format_RGBA64
                                               : QImage::Format_RGBX64;
    m_pictureBomb.clear();
}

QByteArray StandInToneLibrary::image(const QString &fileName) const
{
    // A cached picture is returned before the name is examined at all.
    if (const auto it = m_images.constFind(fileName); it != m_images.cend())
        return *it;
    const bool thumb = fileName.endsWith(QStringLiteral("-thumb.png"));
    QString id = fileName;
    // "-thumb.png" is ten characters and ".png" is four, so "<id>-thumb.png" and "<id>.png" both
    // leave the bare id; the endsWith check below rejects other names that happen to chop down to
    // an id.
    id.chop(thumb ? 10 : 4);
    const StandInTone *tone = find(id);
    if (!tone || !fileName.endsWith(QStringLiteral(".png")) || (thumb ? !tone->hasThumb : !tone->hasImage))
        return {};
    if (m_pictureBombEdge > 0) {
        // One picture for every address: rendered once, not kept per file.
        if (m_pictureBomb.isEmpty()) {
            QImage bomb(m_pictureBombEdge, m_pictureBombEdge, m_pictureBombFormat);
            // The image is filled with the colour of whichever tone is asked for first; a single
            // flat colour is what lets the large image encode to a small PNG.
            bomb.fill(categoryColor(tone->category));
            QBuffer buffer(&m_pictureBomb);
            buffer.open(QIODevice::WriteOnly);
            bomb.save(&buffer, "PNG", 0); // compressed as hard as PNG goes
        }
        return m_pictureBomb;
    }
    // Thumbnails are always 48 pixels and full pictures use the edge from setPictureEdge; each
    // result is kept under its file name.
    const QByteArray png = renderPng(categoryColor(tone->category), thumb ? 48 : m_pictureEdge, tone->id);
    m_images.insert(fileName, png);
    return png;
}
