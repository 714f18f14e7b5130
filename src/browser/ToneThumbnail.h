// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ToneImage.h"
#include "ViewModel.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

// The one picture of a tone that every tone view shows: the tone's web
// image when it has one, or a tinted tile with its gain category's symbol.
// With "preferCategoryIcons" on, a tone with a web image shows its fallback
// category's tile instead.  Without any image, the web image's placeholder
// ("guitars" on a faint fill).
//
// It fills whatever its host gives it; the host sets the size and the
// rounding, and the size of the symbol.
class ToneThumbnail : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ToneThumbnailModel)
    // A ToneImage, or nothing.
    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
    // The category tile (else the web image, or its placeholder).
    Q_PROPERTY(bool showsCategoryTile READ showsCategoryTile NOTIFY changed)
    // The web image's address; empty for none (the placeholder).
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QColor symbolColor READ symbolColor NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)

public:
    enum class Content { CloudImage, CategoryTile };

    explicit ToneThumbnail(QObject *parent = nullptr);

    // What a picture shows with the setting as given.
    static Content content(const std::optional<ToneImage> &image, bool preferCategoryIcons);

    QVariant image() const;
    void setImage(const QVariant &image);
    void setToneImage(const std::optional<ToneImage> &image);

    Content content() const;
    bool showsCategoryTile() const { return content() == Content::CategoryTile; }
    QString imageUrl() const;
    QString symbol() const;
    QColor symbolColor() const;
    QColor fillColor() const;

signals:
    void imageChanged();
    void changed();

protected:
    void appear() override;

private:
    bool preferCategoryIcons() const;

    std::optional<ToneImage> m_image;
};
