// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserToneCard.h"

#include "ToneImage.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"

#include <QUuid>

// Backs one saved-tone card. The grid's setters store the tone id and the button and hover flags,
// and readTone looks the record up by id in the user tone store and keeps a copy in m_tone.
// readTone does nothing until the view model is started, so appear connects store and theme
// changes, then reads once; an id set before that is picked up at that point. With no record,
// every tone-derived getter falls back to a default AmpGainCategory, and the colour getters read
// the current theme on each call.
UserToneCard::UserToneCard(QObject *parent)
    : ViewModel(parent)
{
}

void UserToneCard::setToneId(const QString &id)
{
    if (id == m_toneId)
        return;
    m_toneId = id;
    emit toneIdChanged();
    // Before appear this returns at once; appear reads the id again.
    readTone();
}

// All five flag setters share buttonsChanged, so any one change makes QML re-read every button
// property, showsInfoButton included, which needs hasInfo and either hovered or the keyboard
// cursor.
void UserToneCard::setHasInfo(bool hasInfo)
{
    if (hasInfo == m_hasInfo)
        return;
    m_hasInfo = hasInfo;
    emit buttonsChanged();
}

void UserToneCard::setHasFavorite(bool hasFavorite)
{
    if (hasFavorite == m_hasFavorite)
        return;
    m_hasFavorite = hasFavorite;
    emit buttonsChanged();
}

void UserToneCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    emit buttonsChanged();
}

void UserToneCard::setHasKeyboardCursor(bool has)
{
    if (has == m_keyboardCursor)
        return;
    m_keyboardCursor = has;
    emit buttonsChanged();
}

void UserToneCard::setBadgeHovered(bool hovered)
{
    if (hovered == m_badgeHovered)
        return;
    m_badgeHovered = hovered;
    emit buttonsChanged();
}

QVariant UserToneCard::image() const
{
    // With no record, a default-constructed category still picks a tile, so the card shows a tile
    // before the id resolves.
    return QVariant::fromValue(ToneImage::category(m_tone ? m_tone->gainCategory() : AmpGainCategory()));
}

QString UserToneCard::categorySymbol() const
{
    return (m_tone ? m_tone->gainCategory() : AmpGainCategory()).systemImage();
}

QString UserToneCard::categoryLabel() const
{
    return (m_tone ? m_tone->gainCategory() : AmpGainCategory()).displayName();
}

QString UserToneCard::heartSymbol() const
{
    return isFavorited() ? QStringLiteral("heart.fill") : QStringLiteral("heart");
}

QColor UserToneCard::heartColor() const
{
    const Theme &theme = environment()->theme();
    // A favourited heart takes the destructive colour; otherwise the secondary colour is faded by
    // 0.55 on dark themes and by 0.35 on light ones.
    if (isFavorited())
        return theme.destructive();
    return Theme::faded(theme.secondary(), theme.isDark() ? 0.55 : 0.35);
}

QColor UserToneCard::infoSymbolColor() const
{
    const Theme &theme = environment()->theme();
    return theme.isDark() ? QColor(Qt::black) : theme.backgroundStart();
}

QColor UserToneCard::infoDiscColor() const
{
    const Theme &theme = environment()->theme();
    return theme.isDark() ? Theme::faded(Qt::white, 0.16) : Theme::faded(theme.primary(), 0.12);
}

void UserToneCard::appear()
{
    // Each store change re-reads the record. A theme change only re-emits colorsChanged, since the
    // tone-derived text does not use the theme.
    connect(&environment()->userToneStore(), &UserToneStore::changed, this, &UserToneCard::readTone);
    connect(&environment()->theme(), &Theme::changed, this, &UserToneCard::colorsChanged);
    readTone();
    // readTone emits colorsChanged only when the favourite flag flips, so this covers the first
    // read of the theme.
    emit colorsChanged();
}

void UserToneCard::readTone()
{
    if (!isStarted())
        return;
    // An empty or malformed id gives a null QUuid, which skips the store lookup and leaves no
    // record, so exists becomes false.
    const QUuid id = QUuid::fromString(m_toneId);
    std::optional<UserTone> tone = !id.isNull() ? environment()->userToneStore().tone(id) : std::nullopt;
    // An equal record, as after a store change to another tone, emits nothing.
    if (tone == m_tone)
        return;
    // Computed before the move because isFavorited reads m_tone. heartColor depends on it and is
    // notified through colorsChanged, not toneChanged.
    const bool favouriteChanged = isFavorited() != (tone && tone->isFavorited);
    m_tone = std::move(tone);
    emit toneChanged();
    if (favouriteChanged)
        emit colorsChanged();
}
