// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkAddressRule.h"
#include "CloudTone.h"
#include "ToneShareStandIn.h"
#include "WebClientFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

// The stand-in's services on loopback with an empty artwork folder of its
// own, and ToneShare tones whose artwork the stand-in serves.
struct ArtworkFixture : WebClientFixture
{
    ArtworkFixture() { signIn(); }

    // How many picture downloads reached the stand-in.
    int imageRequests() const
    {
        int count = 0;
        for (const auto &entry : standIn.journal()) {
            if (entry.route == ToneShareStandIn::Route::Image)
                ++count;
        }
        return count;
    }

    // Tones of the stand-in's library that have artwork, as the listing
    // gives them (their "image_url" points at the stand-in).
    QList<CloudTone> tonesWithArtwork(int count) const
    {
        QList<CloudTone> tones;
        const StandInToneLibrary &library = standIn.library();
        for (const StandInTone &tone : library.tones()) {
            if (!tone.hasImage || tones.size() == count)
                continue;
            const QJsonObject json = library.toJson(tone, 0, false, false, standIn.contentBaseUrl());
            Result<CloudTone> decoded = CloudTone::fromJson(QJsonValue(json), QStringLiteral("tone"));
            if (decoded)
                tones.append(std::move(decoded).value());
        }
        return tones;
    }

    // An address on the stand-in that is not one of its pictures' own.
    QString standInAddress(const QString &path) const
    {
        QUrl url = standIn.contentBaseUrl();
        url.setPath(url.path() + path);
        return url.toString();
    }

    // The rule of artwork listed by the stand-in: its loopback pictures too.
    ArtworkAddressRule artworkRule() const
    {
        return ArtworkAddressRule::forService(standIn.contentBaseUrl());
    }

    int filesInFolder() const
    {
        return int(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size());
    }

    QTemporaryDir folder;
};

inline QByteArray encodedImage(
    int width, int height, const char *format = "PNG", QImage::Format pixels = QImage::Format_ARGB32)
{
    QImage image(width, height, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
