// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectToggleButton.h"

#include "ColorPalette.h"
#include "EffectInfo.h"
#include "Theme.h"

EffectToggleButton::EffectToggleButton(QObject *parent)
    : ViewModel(parent)
{
}

// One letter per category; Delay gets "Y" because "D" is Drive's. A value outside the enum falls
// past the switch to an empty text.
QString EffectToggleButton::letter(EffectCategory category)
{
    switch (category) {
    case EffectCategory::NoiseGate:
        return QStringLiteral("N");
    case EffectCategory::Comp:
        return QStringLiteral("C");
    case EffectCategory::Drive:
        return QStringLiteral("D");
    case EffectCategory::Amp:
        return QStringLiteral("A");
    case EffectCategory::Mod:
        return QStringLiteral("M");
    case EffectCategory::Delay:
        return QStringLiteral("Y");
    case EffectCategory::Reverb:
        return QStringLiteral("R");
    }
    return {};
}

// On, the fill is the category's theme colour passed through Theme::faded with 0.32 on dark themes
// and 0.16 on light; off, it ignores the category: faded white or faded secondary colour.
QColor EffectToggleButton::fillColor(EffectCategory category, bool active, const Theme &theme)
{
    if (active) {
        const QColor color
            = ColorPalette::effectCategoryColor(category, theme.palette(), theme.colorScheme());
        return Theme::faded(color, theme.isDark() ? 0.32 : 0.16);
    }
    return theme.isDark() ? Theme::faded(Qt::white, 0.16) : Theme::faded(theme.secondary(), 0.18);
}

// The letter keeps the full category colour while on; off, it is the secondary colour faded with
// 0.55 on dark themes or 0.4 on light.
QColor EffectToggleButton::letterColor(EffectCategory category, bool active, const Theme &theme)
{
    if (active)
        return ColorPalette::effectCategoryColor(category, theme.palette(), theme.colorScheme());
    return Theme::faded(theme.secondary(), theme.isDark() ? 0.55 : 0.4);
}

QVariant EffectToggleButton::slotValue() const
{
    return QVariant::fromValue(m_slot);
}

void EffectToggleButton::setSlotValue(const QVariant &slot)
{
    // A QVariant holding no EffectSlot gives a default-constructed slot.
    setSlot(slot.value<EffectSlot>());
}

void EffectToggleButton::setSlot(const EffectSlot &slot)
{
    // An equal slot emits nothing, so setting the same slot again causes no refresh.
    if (slot == m_slot)
        return;
    m_slot = slot;
    emit changed();
}

std::optional<EffectCategory> EffectToggleButton::category() const
{
    // An unknown dspId has no category: the letter and both colours are then empty, while the
    // tooltip shows the raw id.
    return EffectInfo::categoryForDspId(m_slot.dspId);
}

QString EffectToggleButton::letter() const
{
    const std::optional<EffectCategory> known = category();
    return known ? letter(*known) : QString();
}

QString EffectToggleButton::toolTip() const
{
    const EffectInfo *info = EffectInfo::lookup(m_slot.dspId);
    return info ? info->name : m_slot.dspId;
}

QColor EffectToggleButton::fillColor() const
{
    const std::optional<EffectCategory> known = category();
    if (!known)
        return {};
    return fillColor(*known, m_slot.active, environment()->theme());
}

QColor EffectToggleButton::letterColor() const
{
    const std::optional<EffectCategory> known = category();
    if (!known)
        return {};
    return letterColor(*known, m_slot.active, environment()->theme());
}

void EffectToggleButton::appear()
{
    // Theme changes re-emit changed so the colours follow the theme; the emit right after
    // recomputes them with the theme now at hand.
    connect(&environment()->theme(), &Theme::changed, this, &EffectToggleButton::changed);
    emit changed();
}
