// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "DisplayText.h"
#include "ViewModel.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

// The grid card of one ToneShare tone: its artwork (the picture the caller
// already loaded, else the tone's thumbnail), its name with a like button,
// and a source line with the ToneShare badge and the creator's name; an
// info button in the top-right corner while the pointer is over the card,
// and the badge's "ToneShare" tooltip while the pointer is over the badge.
//
// The card fetches nothing and has no tap action of its own: the like and
// info buttons are shown only when the caller gives them (`hasLikeAction`,
// `hasInfoAction`) and report through `likeTapped` and `infoTapped`.
class ToneCard : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ToneCardModel)
    // A CloudTone.
    Q_PROPERTY(QVariant tone READ toneVariant WRITE setToneVariant NOTIFY toneChanged)
    // The artwork the caller loaded (a QImage); nothing or a null image for none.
    Q_PROPERTY(QVariant image READ imageVariant WRITE setImageVariant NOTIFY imageChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(bool hasInfoAction READ hasInfoAction WRITE setHasInfoAction NOTIFY actionsChanged)
    Q_PROPERTY(bool hasLikeAction READ hasLikeAction WRITE setHasLikeAction NOTIFY actionsChanged)
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY hoverChanged)
    // The grid's keyboard cursor is on the card: its buttons show and take
    // the focus as they do under the pointer.
    Q_PROPERTY(bool hasKeyboardCursor READ hasKeyboardCursor WRITE setHasKeyboardCursor NOTIFY hoverChanged)
    Q_PROPERTY(bool badgeHovered READ badgeHovered WRITE setBadgeHovered NOTIFY hoverChanged)

    Q_PROPERTY(QString name READ name NOTIFY toneChanged)
    Q_PROPERTY(QString creatorName READ creatorName NOTIFY toneChanged)
    Q_PROPERTY(bool showsCreatorName READ showsCreatorName NOTIFY toneChanged)
    // The ToneImage the thumbnail shows when the card shows no picture.
    Q_PROPERTY(QVariant toneImage READ toneImage NOTIFY toneChanged)
    Q_PROPERTY(bool showsPicture READ showsPicture NOTIFY styleChanged)
    Q_PROPERTY(bool liked READ isLiked NOTIFY toneChanged)
    Q_PROPERTY(QString heartSymbol READ heartSymbol NOTIFY toneChanged)
    Q_PROPERTY(QColor heartColor READ heartColor NOTIFY styleChanged)
    Q_PROPERTY(bool showsInfoButton READ showsInfoButton NOTIFY hoverChanged)
    Q_PROPERTY(bool showsTooltip READ showsTooltip NOTIFY hoverChanged)
    Q_PROPERTY(QColor infoSymbolColor READ infoSymbolColor NOTIFY styleChanged)
    Q_PROPERTY(QColor infoCircleColor READ infoCircleColor NOTIFY styleChanged)
    Q_PROPERTY(QString badgeLabel READ badgeLabel CONSTANT)
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol CONSTANT)

public:
    explicit ToneCard(QObject *parent = nullptr);

    const CloudTone &tone() const { return m_tone; }
    void setTone(const CloudTone &tone);
    QVariant toneVariant() const { return QVariant::fromValue(m_tone); }
    void setToneVariant(const QVariant &tone);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QVariant imageVariant() const { return m_image; }
    void setImageVariant(const QVariant &image);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool hasInfoAction() const { return m_hasInfo; }
    void setHasInfoAction(bool has);
    bool hasLikeAction() const { return m_hasLike; }
    void setHasLikeAction(bool has);
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool badgeHovered() const { return m_badgeHovered; }
    void setBadgeHovered(bool hovered);
    bool hasKeyboardCursor() const { return m_keyboardCursor; }
    void setHasKeyboardCursor(bool has);

    QString name() const { return DisplayText::isolated(m_tone.name); }
    QString creatorName() const { return DisplayText::isolated(m_tone.creator.userprofile.fullName); }
    bool showsCreatorName() const { return !creatorName().isEmpty(); }
    QVariant toneImage() const { return QVariant::fromValue(m_tone.toneImage()); }
    bool showsPicture() const;
    bool isLiked() const { return m_tone.userLiked; }
    QString heartSymbol() const;
    QColor heartColor() const;
    // Present, and the pointer (or the keyboard's cursor) is on the card.
    bool showsInfoButton() const { return m_hasInfo && (m_hovered || m_keyboardCursor); }
    bool showsTooltip() const { return m_badgeHovered; }
    QColor infoSymbolColor() const;
    QColor infoCircleColor() const;
    QString badgeLabel() const { return tr("ToneShare"); }
    QString badgeSymbol() const { return QStringLiteral("icloud"); }

    // The buttons: each reports only when the caller gave its action (and the
    // info button only while it shows).
    Q_INVOKABLE void tapInfo();
    Q_INVOKABLE void tapLike();

signals:
    void toneChanged();
    void imageChanged();
    void isSelectedChanged();
    void actionsChanged();
    void hoverChanged();
    void styleChanged();
    void infoTapped();
    void likeTapped();

protected:
    void appear() override;

private:
    bool isDark() const;

    CloudTone m_tone;
    bool m_hasTone = false;
    QImage m_image;
    bool m_selected = false;
    bool m_hasInfo = false;
    bool m_hasLike = false;
    bool m_hovered = false;
    bool m_badgeHovered = false;
    bool m_keyboardCursor = false;
};
