// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneCardContainer.h"

#include "SystemColor.h"

#include <algorithm>

ToneCardContainer::ToneCardContainer(QObject *parent)
    : ViewModel(parent)
{
}

qreal ToneCardContainer::artworkHeight(qreal width)
{
    // For a card 240 wide this gives 240 × 3 / 4 = 180; a card 160 wide gives 120, so the 140
    // floor is used instead.
    return std::max(minimumArtworkHeight, width * 3.0 / 4.0);
}

void ToneCardContainer::setSelected(bool selected)
{
    // An unchanged value returns early, so bindings are not told to re-read anything.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Selection drives the border colour and width, the glow and isSelected, and all of them share
    // styleChanged as their notify signal.
    emit styleChanged();
}

void ToneCardContainer::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // This one signal notifies both isHovered and scale.
    emit hoveredChanged();
}

bool ToneCardContainer::isDark() const
{
    // Nothing is cached: each colour getter asks the current theme, so after styleChanged fires
    // the colours match the new appearance.
    return environment()->theme().isDark();
}

QColor ToneCardContainer::backgroundColor() const
{
    if (isDark())
        return Theme::faded(Qt::white, 0.06);
    return environment()->theme().controlColor(QStringLiteral("Window"));
}

QColor ToneCardContainer::borderColor() const
{
    const ColorScheme scheme = isDark() ? ColorScheme::Dark : ColorScheme::Light;
    if (m_selected)
        return Theme::faded(systemColor(SystemColor::Blue, scheme), isDark() ? 0.95 : 1.0);
    if (isDark())
        return Theme::faded(Qt::white, 0.1);
    return Theme::faded(environment()->theme().primary(), 0.08);
}

QColor ToneCardContainer::shadowColor() const
{
    if (isDark())
        return Theme::faded(Qt::black, 0.45);
    return Theme::faded(environment()->theme().primary(), 0.12);
}

QColor ToneCardContainer::glowColor() const
{
    // Only a selected card glows; otherwise the glow is transparent.
    if (!m_selected)
        return Qt::transparent;
    const ColorScheme scheme = isDark() ? ColorScheme::Dark : ColorScheme::Light;
    return Theme::faded(systemColor(SystemColor::Blue, scheme), isDark() ? 0.28 : 0.16);
}

void ToneCardContainer::appear()
{
    // Every theme change re-fires styleChanged, so all colour properties are re-read; the emit
    // after the connect makes bindings read them once now.
    connect(&environment()->theme(), &Theme::changed, this, &ToneCardContainer::styleChanged);
    emit styleChanged();
}
