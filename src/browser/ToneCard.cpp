// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneCard.h"

#include "ObservableSettings.h"
#include "ViewEnvironment.h"

ToneCard::ToneCard(QObject *parent)
    : ViewModel(parent)
{
}

void ToneCard::setTone(const CloudTone &tone)
{
    // CloudTone's equality looks at the id and the like state only; the card
    // shows the name and creator too.
    if (m_hasTone && tone == m_tone && tone.name == m_tone.name && tone.creator == m_tone.creator
        && tone.imageUrl == m_tone.imageUrl && tone.thumbUrl == m_tone.thumbUrl)
        return;
    m_tone = tone;
    m_hasTone = true;
    emit toneChanged();
    emit styleChanged();
}

void ToneCard::setToneVariant(const QVariant &tone)
{
    if (tone.canConvert<CloudTone>())
        setTone(tone.value<CloudTone>());
}

void ToneCard::setImage(const QImage &image)
{
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    // showsPicture depends on the image and is notified through styleChanged.
    emit styleChanged();
}

void ToneCard::setImageVariant(const QVariant &image)
{
    // A value that is not an image clears the picture, so the card falls back to its thumbnail.
    setImage(image.canConvert<QImage>() ? image.value<QImage>() : QImage());
}

void ToneCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit isSelectedChanged();
}

void ToneCard::setHasInfoAction(bool has)
{
    if (has == m_hasInfo)
        return;
    m_hasInfo = has;
    // showsInfoButton depends on m_hasInfo and is notified through hoverChanged, so both signals
    // are needed.
    emit actionsChanged();
    emit hoverChanged();
}

void ToneCard::setHasLikeAction(bool has)
{
    if (has == m_hasLike)
        return;
    m_hasLike = has;
    emit actionsChanged();
}

void ToneCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    emit hoverChanged();
}

void ToneCard::setHasKeyboardCursor(bool has)
{
    if (has == m_keyboardCursor)
        return;
    m_keyboardCursor = has;
    emit hoverChanged();
}

void ToneCard::setBadgeHovered(bool hovered)
{
    if (hovered == m_badgeHovered)
        return;
    m_badgeHovered = hovered;
    emit hoverChanged();
}

bool ToneCard::showsPicture() const
{
    if (m_image.isNull())
        return false;
    // A loaded picture still yields to the category icon setting; with no picture, the card shows
    // no picture whatever that setting is.
    return !(environment()->settings().preferCategoryIcons());
}

QString ToneCard::heartSymbol() const
{
    return m_tone.userLiked ? QStringLiteral("heart.fill") : QStringLiteral("heart");
}

bool ToneCard::isDark() const
{
    return environment()->theme().isDark();
}

QColor ToneCard::heartColor() const
{
    const Theme &theme = environment()->theme();
    if (m_tone.userLiked)
        return theme.liked();
    // An unliked heart uses the secondary colour faded, by 0.55 on a dark theme and by 0.35 on a
    // light one.
    return Theme::faded(theme.secondary(), isDark() ? 0.55 : 0.35);
}

QColor ToneCard::infoSymbolColor() const
{
    if (isDark())
        return Qt::black;
    return environment()->theme().controlColor(QStringLiteral("Window"));
}

QColor ToneCard::infoCircleColor() const
{
    if (isDark())
        return Theme::faded(Qt::white, 0.16);
    return Theme::faded(environment()->theme().primary(), 0.12);
}

void ToneCard::tapInfo()
{
    // A tap while the button is hidden, because the pointer and the cursor are off the card or no
    // action was given, reports nothing.
    if (showsInfoButton())
        emit infoTapped();
}

void ToneCard::tapLike()
{
    if (m_hasLike)
        emit likeTapped();
}

void ToneCard::appear()
{
    // The setting and the theme feed showsPicture and the colours, so their changes are passed on
    // as styleChanged. The emit after connecting brings those values up to date now.
    connect(&environment()->settings(), &ObservableSettings::preferCategoryIconsChanged, this,
        &ToneCard::styleChanged);
    connect(&environment()->theme(), &Theme::changed, this, &ToneCard::styleChanged);
    emit styleChanged();
}
