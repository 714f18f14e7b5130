// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorPalette.h"
#include "ColorScheme.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ObservableSettings;
class QJSEngine;
class QQmlEngine;

// The colours and text sizes every view draws with: the chosen colour theme
// (the setting "colorPalette") in the current appearance.  QML reaches it as
// the singleton `Theme` of its engine's view environment; view-models read it
// through the environment.  Everything notifies through `changed`, so a new
// theme or appearance redraws every view.
//
// Text styles: `primary` is the text colour, `secondary` to `quaternary` the
// same colour at falling opacities.  `material` is the translucent tint that
// cards and bars lie on.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(QString paletteName READ paletteName NOTIFY changed)
    Q_PROPERTY(QColor backgroundStart READ backgroundStart NOTIFY changed)
    Q_PROPERTY(QColor backgroundEnd READ backgroundEnd NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor quaternary READ quaternary NOTIFY changed)
    Q_PROPERTY(QColor material READ material NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    // The accent as a text colour on a control's face: lighter in the dark,
    // where the accent itself reads poorly on a dark button.
    Q_PROPERTY(QColor accentText READ accentText NOTIFY changed)
    // The same for the destructive red (a "Forget" or "Delete" button's text).
    Q_PROPERTY(QColor destructiveText READ destructiveText NOTIFY changed)
    // The ring around the control that has the keyboard focus.
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)
    // The hairline round a sheet or a dialog, and the shadow it casts on the
    // window behind: what sets it off the window in either appearance.
    Q_PROPERTY(QColor sheetBorder READ sheetBorder NOTIFY changed)
    Q_PROPERTY(QColor sheetShadow READ sheetShadow NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor slotActive READ slotActive NOTIFY changed)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY changed)
    Q_PROPERTY(QColor statusOn READ statusOn NOTIFY changed)
    Q_PROPERTY(QColor statusOff READ statusOff NOTIFY changed)
    Q_PROPERTY(QColor liked READ liked NOTIFY changed)
    Q_PROPERTY(QColor verifiedBadge READ verifiedBadge NOTIFY changed)
    // The colour functions of the appearance and the theme, as QML calls
    // them (`Theme.overlay(0.1, 0.08)`).  Each is a property that notifies
    // with `changed` and holds a function: a binding follows the properties
    // it reads but not what a called method reads, so a binding that calls
    // one of these is evaluated again when the appearance or the theme
    // changes while the window is open.
    Q_PROPERTY(QJSValue overlay READ overlayFunction NOTIFY changed)
    Q_PROPERTY(QJSValue choose READ chooseFunction NOTIFY changed)
    Q_PROPERTY(QJSValue controlColor READ controlColorFunction NOTIFY changed)
    Q_PROPERTY(QJSValue effectCategoryColor READ effectCategoryColorFunction NOTIFY changed)
    Q_PROPERTY(QJSValue gainCategoryColor READ gainCategoryColorFunction NOTIFY changed)
    // Pixel sizes of the text styles.
    Q_PROPERTY(int titleSize MEMBER titleSize CONSTANT)
    Q_PROPERTY(int title2Size MEMBER title2Size CONSTANT)
    Q_PROPERTY(int title3Size MEMBER title3Size CONSTANT)
    Q_PROPERTY(int headlineSize MEMBER headlineSize CONSTANT)
    Q_PROPERTY(int bodySize MEMBER bodySize CONSTANT)
    Q_PROPERTY(int calloutSize MEMBER calloutSize CONSTANT)
    Q_PROPERTY(int subheadlineSize MEMBER subheadlineSize CONSTANT)
    Q_PROPERTY(int captionSize MEMBER captionSize CONSTANT)
    Q_PROPERTY(int caption2Size MEMBER caption2Size CONSTANT)

public:
    static constexpr int titleSize = 22;
    static constexpr int title2Size = 19;
    static constexpr int title3Size = 17;
    static constexpr int headlineSize = 14;
    static constexpr int bodySize = 14;
    static constexpr int calloutSize = 13;
    static constexpr int subheadlineSize = 12;
    static constexpr int captionSize = 11;
    static constexpr int caption2Size = 10;

    // `settings` may be null: then the default theme.
    explicit Theme(
        ObservableSettings *settings, ColorScheme scheme = ColorScheme::Light, QObject *parent = nullptr);

    // The singleton of `engine`: the theme of the environment installed on it.
    static Theme *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    ColorScheme colorScheme() const { return m_scheme; }
    void setColorScheme(ColorScheme scheme);
    bool isDark() const { return m_scheme == ColorScheme::Dark; }
    ColorPalette palette() const;
    QString paletteName() const { return palette().rawValue(); }

    QColor backgroundStart() const;
    QColor backgroundEnd() const;
    QColor primary() const;
    QColor secondary() const { return faded(primary(), 0.6); }
    QColor tertiary() const { return faded(primary(), 0.4); }
    QColor quaternary() const { return faded(primary(), 0.18); }
    QColor material() const;
    QColor accent() const;
    QColor accentText() const;
    QColor destructiveText() const;
    QColor focusRing() const;
    QColor sheetBorder() const;
    QColor sheetShadow() const;
    QColor green() const;
    QColor slotActive() const { return ColorPalette::slotActive(m_scheme); }
    QColor destructive() const { return ColorPalette::destructive(m_scheme); }
    QColor statusOn() const { return ColorPalette::statusOn(m_scheme); }
    QColor statusOff() const { return ColorPalette::statusOff(m_scheme); }
    QColor liked() const { return ColorPalette::liked(m_scheme); }
    QColor verifiedBadge() const { return ColorPalette::verifiedBadge(m_scheme); }

    // The colour of an effect category (its slot index, 0-6) or of a gain
    // category (0-4) in the current theme.
    QColor effectCategoryColor(int category) const;
    QColor gainCategoryColor(int category) const;
    // The hairlines and washes that differ by appearance: white at
    // `darkOpacity` in the dark appearance, the text colour at
    // `lightOpacity` in the light one.
    QColor overlay(double darkOpacity, double lightOpacity) const;
    // A colour of the controls' palette in this appearance, by its role's
    // name ("Button", "WindowText"); `disabled` for the disabled group.
    QColor controlColor(const QString &role, bool disabled = false) const;
    // `dark` in the dark appearance, else `light`.
    QColor choose(const QColor &dark, const QColor &light) const { return isDark() ? dark : light; }

    // What the functions of the properties above call (QML calls those).
    Q_INVOKABLE QColor overlayNow(double darkOpacity, double lightOpacity) const
    {
        return overlay(darkOpacity, lightOpacity);
    }
    Q_INVOKABLE QColor chooseNow(const QColor &dark, const QColor &light) const
    {
        return choose(dark, light);
    }
    Q_INVOKABLE QColor controlColorNow(const QString &role, bool disabled = false) const
    {
        return controlColor(role, disabled);
    }
    Q_INVOKABLE QColor effectCategoryColorNow(int category) const { return effectCategoryColor(category); }
    Q_INVOKABLE QColor gainCategoryColorNow(int category) const { return gainCategoryColor(category); }
    // `color` with its opacity multiplied by `opacity`.
    Q_INVOKABLE static QColor faded(const QColor &color, double opacity);

signals:
    void changed();

private:
    QJSValue overlayFunction() const { return function("overlayNow"); }
    QJSValue chooseFunction() const { return function("chooseNow"); }
    QJSValue controlColorFunction() const { return function("controlColorNow"); }
    QJSValue effectCategoryColorFunction() const { return function("effectCategoryColorNow"); }
    QJSValue gainCategoryColorFunction() const { return function("gainCategoryColorNow"); }
    // A function of the engine that serves this theme which calls `method`
    // with its arguments; made once per engine.
    QJSValue function(const char *method) const;

    QPointer<ObservableSettings> m_settings;
    ColorScheme m_scheme;
    mutable QPointer<QJSEngine> m_functionsEngine;
    mutable QHash<QByteArray, QJSValue> m_functions;
};
