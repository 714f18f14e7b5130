// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Theme.h"

#include "AmpViewsLogging.h"
#include "ControlsStyle.h"
#include "ObservableSettings.h"
#include "SystemColor.h"
#include "ViewEnvironment.h"

#include <QMetaEnum>
#include <QPalette>
#include <QQmlEngine>

Theme::Theme(ObservableSettings *settings, ColorScheme scheme, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheme(scheme)
{
    // Without settings, only setColorScheme emits changed.
    if (settings)
        connect(settings, &ObservableSettings::colorPaletteChanged, this, &Theme::changed);
}

Theme *Theme::create(QQmlEngine *engine, QJSEngine *)
{
    // QML gets the environment's own theme, and CppOwnership keeps the JS engine from deleting an
    // object the environment holds.
    if (ViewEnvironment *environment = ViewEnvironment::of(engine)) {
        Theme *theme = &environment->theme();
        QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
        return theme;
    }
    qCWarning(lcAmpViews) << "no view environment is installed on the QML engine; the default theme is used";
    // Without an environment, the theme has no settings and uses the light scheme.
    return new Theme(nullptr);
}

void Theme::setColorScheme(ColorScheme scheme)
{
    // Setting the same scheme emits nothing, so bindings are not evaluated again.
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    emit changed();
}

ColorPalette Theme::palette() const
{
    // With no settings, or once the settings object is gone and the QPointer reads null, an empty
    // string goes to fromStored.
    return ColorPalette::fromStored(m_settings ? m_settings->colorPalette() : QString());
}

QColor Theme::backgroundStart() const
{
    return ColorPalette::backgroundGradient(m_scheme, palette()).start;
}

QColor Theme::backgroundEnd() const
{
    return ColorPalette::backgroundGradient(m_scheme, palette()).end;
}

QColor Theme::primary() const
{
    return isDark() ? QColor(242, 242, 247) : QColor(28, 28, 32);
}

QColor Theme::material() const
{
    // Light enough over a dark gradient, and the other way round, to lift a
    // card off the background while letting the theme's colour through.
    return isDark() ? QColor::fromRgbF(0.17f, 0.17f, 0.2f, 0.62f) : QColor::fromRgbF(1.f, 1.f, 1.f, 0.62f);
}

QColor Theme::accent() const
{
    return systemColor(SystemColor::Blue, m_scheme);
}

QColor Theme::accentText() const
{
    // In the dark, the accent is lightened by a factor of 145 so it reads on a dark control face.
    // The light appearance uses the accent as it is.
    return isDark() ? accent().lighter(145) : accent();
}

QColor Theme::destructiveText() const
{
    return isDark() ? destructive().lighter(140) : destructive();
}

QColor Theme::focusRing() const
{
    // The accent, a little lighter in the dark so that it stands off dark
    // cards as well as it does off light ones.
    const QColor color = accent();
    return isDark() ? color.lighter(125) : color;
}

QColor Theme::sheetBorder() const
{
    // A shadow hardly shows on a dark window, so there the edge carries the
    // sheet: a line light enough to read against both the sheet and the
    // dimmed window.
    return isDark() ? faded(Qt::white, 0.24) : faded(primary(), 0.16);
}

QColor Theme::sheetShadow() const
{
    return isDark() ? QColor::fromRgbF(0, 0, 0, 0.6f) : faded(primary(), 0.22);
}

QColor Theme::green() const
{
    return systemColor(SystemColor::Green, m_scheme);
}

QColor Theme::effectCategoryColor(int category) const
{
    const auto all = EffectCategory::allCases();
    // An index below 0 or past the last case, such as -1, falls back to NoiseGate instead of
    // reading outside the list.
    const EffectCategory chosen = category >= 0 && category < int(all.size())
        ? all[std::size_t(category)]
        : EffectCategory(EffectCategory::NoiseGate);
    return ColorPalette::effectCategoryColor(chosen, palette(), m_scheme);
}

QColor Theme::gainCategoryColor(int category) const
{
    // The same bounds check applies here, with Clean as the fallback.
    const auto all = AmpGainCategory::allCases();
    const AmpGainCategory chosen = category >= 0 && category < int(all.size())
        ? all[std::size_t(category)]
        : AmpGainCategory(AmpGainCategory::Clean);
    return ColorPalette::gainCategoryColor(chosen, palette(), m_scheme);
}

QColor Theme::controlColor(const QString &role, bool disabled) const
{
    bool known = false;
    // The name must match a QPalette::ColorRole key exactly, such as "WindowText". Any other name
    // logs a warning and returns an invalid QColor.
    const int value
        = QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(role.toLatin1().constData(), &known);
    if (!known) {
        qCWarning(lcAmpViews) << "no palette role named" << role;
        return {};
    }
    return controlsPalette(m_scheme).color(
        disabled ? QPalette::Disabled : QPalette::Active, QPalette::ColorRole(value));
}

QColor Theme::overlay(double darkOpacity, double lightOpacity) const
{
    // Example: overlay(0.1, 0.08) gives white at alpha 0.1 in the dark appearance, and primary
    // (28, 28, 32) at alpha 0.08 in the light one.
    return isDark() ? faded(Qt::white, darkOpacity) : faded(primary(), lightOpacity);
}

QJSValue Theme::function(const char *method) const
{
    // While the theme belongs to no JS engine, the property reads as an undefined QJSValue.
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return {};
    // Cached functions belong to one engine. When a different engine asks, the cache is dropped
    // and rebuilt for that engine.
    if (engine != m_functionsEngine) {
        m_functions.clear();
        m_functionsEngine = engine;
    }
    const QByteArray name(method);
    // Each method's function is made once per engine. Later reads of the property return that same
    // function.
    if (const auto found = m_functions.constFind(name); found != m_functions.cend())
        return *found;
    // The closure forwards every argument to theme[name] at call time. So Theme.overlay(0.1, 0.08)
    // runs overlayNow(0.1, 0.08) against the current scheme and palette.
    const QJSValue maker = engine->evaluate(QStringLiteral(
        "(function (theme, name) { return function () { return theme[name].apply(theme, arguments); }; })"));
    const QJSValue made
        = maker.call({ engine->newQObject(const_cast<Theme *>(this)), QString::fromLatin1(name) });
    m_functions.insert(name, made);
    return made;
}

QColor Theme::faded(const QColor &color, double opacity)
{
    QColor result = color;
    // The opacity multiplies the existing alpha rather than replacing it. Example: a colour at
    // alpha 0.5 faded by 0.6 ends at 0.3.
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}
