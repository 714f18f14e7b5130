// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QDBusVariant;
class QPalette;

// Whether the desktop asks for light or dark, for an application that has no
// such API in Qt 6.4, followed for as long as the application runs.
//
// The desktop portal's Settings interface says it: "color-scheme" of
// "org.freedesktop.appearance", read once the portal is on the bus (it may
// start after the application, and start again) and followed through its
// SettingChanged signal.  The portal's 1 means dark, 2 light.  While the
// portal gives no preference (0, no portal, no session bus) the lightness of
// the application palette's window colour decides, followed as that palette
// changes.
class SystemColorScheme : public QObject
{
    Q_OBJECT

public:
    // On the session bus.
    explicit SystemColorScheme(QObject *parent = nullptr);
    // On `bus` (a test's private bus); a bus that is not connected leaves
    // the palette to decide.
    explicit SystemColorScheme(const QDBusConnection &bus, QObject *parent = nullptr);
    ~SystemColorScheme() override;

    ColorScheme colorScheme() const { return m_scheme; }
    // The portal's preference, when it has given one.
    std::optional<ColorScheme> portalPreference() const { return m_portal; }

    // The scheme a portal value stands for; the value may be wrapped in
    // variants (the portal's Read wraps it twice).  Nothing for "no
    // preference" or anything that is not 1 or 2.
    static std::optional<ColorScheme> fromPortalValue(const QVariant &value);
    // Dark when the window colour is darker than middle grey.
    static ColorScheme fromPalette(const QPalette &palette);

signals:
    void colorSchemeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void listen();
    void readPortal();
    void readReplied(QDBusPendingCallWatcher *watcher, quint64 generation);
    void setPortalPreference(std::optional<ColorScheme> preference);
    void update();

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_portalWatcher = nullptr;
    std::optional<ColorScheme> m_portal;
    ColorScheme m_palette;
    ColorScheme m_scheme;
    // Counts the portal's answers: a Read's reply that a newer signal has
    // overtaken is dropped.
    quint64 m_generation = 0;
};
