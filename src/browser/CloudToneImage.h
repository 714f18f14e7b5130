// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

class CachedAsyncImage;

// The picture of a ToneShare tone (or of its creator) from the address the
// record holds, with the "guitars" placeholder while the picture is missing,
// loading or unloadable.  The address goes through the one artwork address
// rule (http becomes https, except on this machine; any letter case; no
// other scheme), and the picture comes through the environment's image
// cache.  The QML file draws `image` with a PictureItem over the
// placeholder.
class CloudToneImage : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CloudToneImageModel)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

public:
    explicit CloudToneImage(QObject *parent = nullptr);
    ~CloudToneImage() override;

    // The address to load for a record's address, or nothing.
    static std::optional<QUrl> resolvedUrl(const QString &address);

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QImage image() const;
    bool hasImage() const;
    // The address being shown, or nothing.
    std::optional<QUrl> loadedUrl() const;

signals:
    void urlChanged();
    void imageChanged();

protected:
    void appear() override;

private:
    QString m_url;
    CachedAsyncImage *m_loader = nullptr;
};
