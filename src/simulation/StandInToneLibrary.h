// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpGainCategory.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// A ToneShare publisher of the stand-in's library.
struct StandInCreator
{
    QString id;
    QString fullName;
};

// One tone of the stand-in's library, as the content service keeps it.
struct StandInTone
{
    QString id;
    QString name;
    QString description;
    QStringList tags;
    AmpGainCategory category;
    QStringList chain; // effect identifiers in slot order, the amp fourth
    StandInCreator creator;
    qint64 baseLikes = 0; // likes of everybody but the stand-in's account
    qint64 downloads = 0;
    qint64 comments = 0;
    QString createdOn; // ISO date text; newer tones have later dates
    QByteArray presetData; // the tone JSON
    bool listingCarriesPresetData = true; // else only the details carry it
    bool hasImage = true; // "image_url"
    bool hasThumb = true; // "thumb_url"
};

// The tone library the stand-in serves: a few dozen generated tones over all
// amp gain categories, each with a tone JSON of seven effects, and small PNG
// pictures.  The same inputs always give the same library.
class StandInToneLibrary
{
public:
    // `count` tones; every fifth is published by `account`.
    static StandInToneLibrary generate(const StandInCreator &account, int count = 40);

    const QList<StandInTone> &tones() const { return m_tones; }
    const StandInTone *find(const QString &id) const;

    // The tone as a "CloudTone" JSON object.  `imageBase` is the address the
    // pictures are served under; `withPresetData` adds "preset_data" (the
    // details always carry it, listings only for some tones).
    QJsonObject toJson(const StandInTone &tone, qint64 numLikes, bool userLiked, bool withPresetData,
        const QUrl &imageBase) const;

    // The PNG of an image path ("<id>.png" or "<id>-thumb.png"); empty when
    // there is no such picture.
    QByteArray image(const QString &fileName) const;

    // --- What a careless or hostile server may list and serve -------------------
    // Every tone lists a picture ("image_url") of its own.
    void giveEveryToneArtwork();
    // Pictures (not thumbnails) `edge` pixels square instead of 160.
    void setPictureEdge(int edge);
    // Every picture and thumbnail is one PNG of a few KiB that decodes to
    // `edge` x `edge` pixels of one colour: 8 bits a channel without alpha
    // (64 MiB at 4096), or 16 bits with alpha unless told not (128 MiB at
    // 4096); 0 for the library's own pictures again.
    void setPictureBombEdge(int edge, int bitsPerChannel = 8, bool alpha = true);

private:
    QList<StandInTone> m_tones;
    QHash<QString, qsizetype> m_index;
    int m_pictureEdge = 160;
    int m_pictureBombEdge = 0;
    QImage::Format m_pictureBombFormat = QImage::Format_RGB32;
    mutable QHash<QString, QByteArray> m_images;
    mutable QByteArray m_pictureBomb;
};
