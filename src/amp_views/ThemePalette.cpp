// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ThemePalette.h"

#include "AmpViewsLogging.h"
#include "Theme.h"

#include <QVariant>

namespace {

// The palette roles the theme decides, as Theme::controlColor names them;
// the palette's property is the same name starting in lower case.
constexpr const char *activeRoles[] = { "Window", "WindowText", "Base", "AlternateBase", "ToolTipBase",
    "ToolTipText", "Text", "Button", "ButtonText", "BrightText", "Highlight", "HighlightedText", "Link",
    "Light", "Midlight", "Mid", "Dark", "Shadow" };
constexpr const char *disabledRoles[] = { "WindowText", "Text", "ButtonText", "Highlight" };

// Lowers only the first character of a role to get the palette's property name, so "WindowText"
// gives "windowText" and "Base" gives "base"; every role in both tables is non-empty, so the first
// byte always exists.
QByteArray propertyName(const char *role)
{
    QByteArray name(role);
    name[0] = char(QChar::toLower(char16_t(name[0])));
    return name;
}

// Reads a property that holds an object, giving nullptr when `object` itself is null or when the
// property is missing or holds no QObject pointer, so a chain of lookups can stop at the first
// gap.
QObject *objectProperty(const QObject *object, const char *name)
{
    return object ? object->property(name).value<QObject *>() : nullptr;
}

} // namespace

ThemePalette::ThemePalette(QObject *parent)
    : QObject(parent)
{
}

// Before the new theme is connected, every connection from the old theme to this object is
// dropped, so only the current theme's `changed` re-applies colours.
void ThemePalette::setTheme(Theme *theme)
{
    if (m_theme == theme)
        return;
    if (m_theme)
        disconnect(m_theme, nullptr, this, nullptr);
    m_theme = theme;
    if (m_theme)
        connect(m_theme, &Theme::changed, this, &ThemePalette::apply);
    emit themeChanged();
    // Harmless before componentComplete: apply returns at once until then.
    apply();
}

void ThemePalette::setTarget(QObject *target)
{
    if (m_target == target)
        return;
    // The target is not watched; its palette is written only when apply runs.
    m_target = target;
    emit targetChanged();
    apply();
}

void ThemePalette::componentComplete()
{
    // QML may set theme and target in either order before this; holding apply back until now
    // writes the palette once, with both in place.
    m_complete = true;
    apply();
}

void ThemePalette::apply()
{
    // A destroyed theme or target reads as null through QPointer, so it also stops here.
    if (!m_complete || !m_theme || !m_target)
        return;
    // Both objects are looked up again on each apply, so a target whose palette object was
    // replaced gets its colours on the new one.
    QObject *palette = objectProperty(m_target, "palette");
    QObject *disabled = objectProperty(palette, "disabled");
    if (!palette || !disabled) {
        qCWarning(lcAmpViews) << "no palette to give the theme's colours:" << m_target;
        return;
    }
    // The capitalised role goes to controlColor and the lowered one names the property.
    for (const char *role : activeRoles)
        palette->setProperty(
            propertyName(role).constData(), m_theme->controlColor(QString::fromLatin1(role)));
    for (const char *role : disabledRoles) {
        disabled->setProperty(
            propertyName(role).constData(), m_theme->controlColor(QString::fromLatin1(role), true));
    }
}
