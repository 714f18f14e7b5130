// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class Theme;

// Gives a window, an item or a popup the controls' palette of the colour
// theme in the current appearance, and keeps it there as the theme or the
// appearance changes:
//     ThemePalette { theme: Theme; target: window }
// A popup needs its own: it takes its palette once, when it is made.
class ThemePalette : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Theme *theme READ theme WRITE setTheme NOTIFY themeChanged REQUIRED)
    // Anything with a `palette` property.
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged REQUIRED)

public:
    explicit ThemePalette(QObject *parent = nullptr);

    Theme *theme() const { return m_theme; }
    void setTheme(Theme *theme);
    QObject *target() const { return m_target; }
    void setTarget(QObject *target);

    void classBegin() override { }
    void componentComplete() override;

signals:
    void themeChanged();
    void targetChanged();

private:
    void apply();

    QPointer<Theme> m_theme;
    QPointer<QObject> m_target;
    bool m_complete = false;
};
