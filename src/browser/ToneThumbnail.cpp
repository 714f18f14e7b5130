// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneThumbnail.h"

#include "ObservableSettings.h"
#include "ViewEnvironment.h"

ToneThumbnail::ToneThumbnail(QObject *parent)
    : ViewModel(parent)
{
}

ToneThumbnail::Content ToneThumbnail::content(const std::optional<ToneImage> &image, bool preferCategoryIcons)
{
    // With no image the view shows the web picture's placeholder, because imageUrl is then empty.
    if (!image)
        return Content::CloudImage;
    // A web address is shown unless the setting prefers category icons; any image that is not a
    // URL always becomes a category tile.
    if (image->isUrl() && !preferCategoryIcons)
        return Content::CloudImage;
    return Content::CategoryTile;
}

QVariant ToneThumbnail::image() const
{
    return m_image ? QVariant::fromValue(*m_image) : QVariant();
}

void ToneThumbnail::setImage(const QVariant &image)
{
    // A null variant, or one that does not hold a ToneImage, clears the picture.
    setToneImage(image.canConvert<ToneImage>() && image.isValid() ? std::optional(image.value<ToneImage>())
                                                                  : std::nullopt);
}

void ToneThumbnail::setToneImage(const std::optional<ToneImage> &image)
{
    // An equal image returns early; otherwise imageChanged covers the image property and changed
    // covers everything derived from it.
    if (image == m_image)
        return;
    m_image = image;
    emit imageChanged();
    emit changed();
}

ToneThumbnail::Content ToneThumbnail::content() const
{
    return content(m_image, preferCategoryIcons());
}

QString ToneThumbnail::imageUrl() const
{
    // The address is empty both for the placeholder and whenever a tile is shown instead.
    return content() == Content::CloudImage && m_image ? m_image->address() : QString();
}

QString ToneThumbnail::symbol() const
{
    // Dereferencing is safe here, because content() returns CategoryTile only when an image is
    // present.
    if (content() == Content::CategoryTile)
        return m_image->gainCategory().systemImage();
    return AmpGainCategory::unknownSystemImage();
}

QColor ToneThumbnail::symbolColor() const
{
    const Theme &theme = environment()->theme();
    // The theme's category palette is indexed by the category's integer value.
    if (content() == Content::CategoryTile)
        return theme.gainCategoryColor(int(AmpGainCategory::Value(m_image->gainCategory())));
    return theme.secondary();
}

QColor ToneThumbnail::fillColor() const
{
    const Theme &theme = environment()->theme();
    // The tile's fill is its symbol colour faded: 0.32 in dark mode and 0.16 in light mode.
    if (content() == Content::CategoryTile)
        return Theme::faded(symbolColor(), theme.isDark() ? 0.32 : 0.16);
    return theme.quaternary();
}

void ToneThumbnail::appear()
{
    // Both the icon preference and the theme feed every derived property, so each change re-fires
    // changed; the final emit makes the view read them once now.
    connect(&environment()->settings(), &ObservableSettings::preferCategoryIconsChanged, this,
        &ToneThumbnail::changed);
    connect(&environment()->theme(), &Theme::changed, this, &ToneThumbnail::changed);
    emit changed();
}

bool ToneThumbnail::preferCategoryIcons() const
{
    // The setting is read live, not cached, so content() always follows its current value.
    return environment()->settings().preferCategoryIcons();
}
