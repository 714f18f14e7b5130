// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpGainCategory.h"

#include <QMetaType>
#include <QString>

// A tone's picture: the address of a web image with the gain category to
// show while it is not available, or only a gain category whose icon and
// colour stand in for an image.
class ToneImage
{
public:
    enum class Kind { Url, Category };

    // A category image of the clean category.
    ToneImage() = default;

    static ToneImage url(QString address, AmpGainCategory fallback)
    {
        return ToneImage(Kind::Url, std::move(address), fallback);
    }
    static ToneImage category(AmpGainCategory category) { return ToneImage(Kind::Category, {}, category); }

    Kind kind() const { return m_kind; }
    bool isUrl() const { return m_kind == Kind::Url; }
    // The image address as text (used as given, even when empty); empty for
    // a category image.
    const QString &address() const { return m_address; }
    // The fallback of a URL image, or the category of a category image.
    AmpGainCategory gainCategory() const { return m_category; }

    // Equal when both are URL images with the same address and fallback, or
    // both are category images of the same category.
    friend bool operator==(const ToneImage &a, const ToneImage &b)
    {
        return a.m_kind == b.m_kind && a.m_category == b.m_category && a.m_address == b.m_address;
    }

private:
    ToneImage(Kind kind, QString address, AmpGainCategory category)
        : m_kind(kind)
        , m_address(std::move(address))
        , m_category(category)
    {
    }

    Kind m_kind = Kind::Category;
    QString m_address;
    AmpGainCategory m_category = AmpGainCategory::Clean;
};

// Views pass a tone's picture on as a QVariant (from the bar to the
// thumbnail it hosts).
Q_DECLARE_METATYPE(ToneImage)
