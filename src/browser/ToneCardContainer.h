// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QColor>

// The one shell of every tone card: the artwork above the content, the
// rounded card with its background, border, drop shadow and selection glow,
// and the hover growth.  Colours follow the appearance; the QML file draws
// them and reports the hover.
class ToneCardContainer : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ToneCardContainerModel)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY styleChanged)
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY styleChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY styleChanged)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY styleChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY hoveredChanged)

public:
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal minimumArtworkHeight = 140;
    static constexpr qreal hoverScale = 1.02;

    explicit ToneCardContainer(QObject *parent = nullptr);

    // The artwork's height on a card `width` wide: 4:3, never below 140.
    Q_INVOKABLE static qreal artworkHeight(qreal width);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

    QColor backgroundColor() const;
    QColor borderColor() const;
    qreal borderWidth() const { return m_selected ? 2 : 0.5; }
    QColor shadowColor() const;
    QColor glowColor() const;
    qreal scale() const { return m_hovered ? hoverScale : 1.0; }

signals:
    void styleChanged();
    void hoveredChanged();

protected:
    void appear() override;

private:
    bool isDark() const;

    bool m_selected = false;
    bool m_hovered = false;
};
