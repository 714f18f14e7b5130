// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DisplayText.h"
#include "UserTone.h"
#include "ViewModel.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

// The grid card of one saved tone: its category tile, its name, a "Local"
// badge with the gain category, a favourite heart and, while the pointer is
// over the card, an info button.  The card reads its record from the saved
// tones by id and follows every change of it; it sends nothing and changes
// nothing itself: the grid around it acts on its clicks.
class UserToneCard : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UserToneCardModel)
    Q_PROPERTY(QString toneId READ toneId WRITE setToneId NOTIFY toneIdChanged)
    // Set by the grid: whether it handles the info and heart buttons.
    Q_PROPERTY(bool hasInfo READ hasInfo WRITE setHasInfo NOTIFY buttonsChanged)
    Q_PROPERTY(bool hasFavorite READ hasFavorite WRITE setHasFavorite NOTIFY buttonsChanged)
    // The pointer is over the card / over the "Local" badge.
    Q_PROPERTY(bool hovered READ isHovered WRITE setHovered NOTIFY buttonsChanged)
    Q_PROPERTY(bool badgeHovered READ isBadgeHovered WRITE setBadgeHovered NOTIFY buttonsChanged)
    // The grid's keyboard cursor is on the card: its buttons show and take
    // the focus as they do under the pointer.
    Q_PROPERTY(bool hasKeyboardCursor READ hasKeyboardCursor WRITE setHasKeyboardCursor NOTIFY buttonsChanged)
    Q_PROPERTY(bool showsInfoButton READ showsInfoButton NOTIFY buttonsChanged)
    Q_PROPERTY(bool showsTooltip READ isBadgeHovered NOTIFY buttonsChanged)

    Q_PROPERTY(bool exists READ exists NOTIFY toneChanged)
    Q_PROPERTY(QString name READ name NOTIFY toneChanged)
    Q_PROPERTY(bool isFavorited READ isFavorited NOTIFY toneChanged)
    Q_PROPERTY(QVariant image READ image NOTIFY toneChanged)
    Q_PROPERTY(QString categorySymbol READ categorySymbol NOTIFY toneChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY toneChanged)
    Q_PROPERTY(QString heartSymbol READ heartSymbol NOTIFY toneChanged)
    Q_PROPERTY(QColor heartColor READ heartColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor infoSymbolColor READ infoSymbolColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor infoDiscColor READ infoDiscColor NOTIFY colorsChanged)

public:
    explicit UserToneCard(QObject *parent = nullptr);

    QString toneId() const { return m_toneId; }
    void setToneId(const QString &id);
    bool hasInfo() const { return m_hasInfo; }
    void setHasInfo(bool hasInfo);
    bool hasFavorite() const { return m_hasFavorite; }
    void setHasFavorite(bool hasFavorite);
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool isBadgeHovered() const { return m_badgeHovered; }
    void setBadgeHovered(bool hovered);
    bool hasKeyboardCursor() const { return m_keyboardCursor; }
    void setHasKeyboardCursor(bool has);
    bool showsInfoButton() const { return m_hasInfo && (m_hovered || m_keyboardCursor); }

    const std::optional<UserTone> &tone() const { return m_tone; }
    bool exists() const { return m_tone.has_value(); }
    QString name() const { return m_tone ? DisplayText::isolated(m_tone->name) : QString(); }
    bool isFavorited() const { return m_tone && m_tone->isFavorited; }
    // Always the category tile: a saved tone has no picture of its own.
    QVariant image() const;
    QString categorySymbol() const;
    QString categoryLabel() const;
    QString heartSymbol() const;
    QColor heartColor() const;
    QColor infoSymbolColor() const;
    QColor infoDiscColor() const;

signals:
    void toneIdChanged();
    void buttonsChanged();
    void toneChanged();
    void colorsChanged();

protected:
    void appear() override;

private:
    void readTone();

    QString m_toneId;
    std::optional<UserTone> m_tone;
    bool m_hasInfo = false;
    bool m_hasFavorite = false;
    bool m_hovered = false;
    bool m_keyboardCursor = false;
    bool m_badgeHovered = false;
};
