// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>

// A stand-in of the desktop portal's Settings interface
// ("org.freedesktop.portal.Settings" at /org/freedesktop/portal/desktop, under
// the name "org.freedesktop.portal.Desktop") with the one setting the
// application reads: "color-scheme" of "org.freedesktop.appearance" (0 no
// preference, 1 dark, 2 light).
//
// As unkind as xdg-desktop-portal 1.16: Read answers a variant wrapped in a
// second variant, an unknown key is the error
// "org.freedesktop.portal.Error.NotFound", and the portal may come on the bus
// after the application (it is started on demand) and go again.  A change
// is told with SettingChanged(namespace, key, value).
class PortalSettingsStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    static constexpr auto serviceName = "org.freedesktop.portal.Desktop";
    static constexpr auto objectPath = "/org/freedesktop/portal/desktop";
    static constexpr auto appearanceNamespace = "org.freedesktop.appearance";
    static constexpr auto colorSchemeKey = "color-scheme";

    // Not yet on the bus: start() puts it there.
    explicit PortalSettingsStandIn(QDBusConnection bus, uint colorScheme = 0, QObject *parent = nullptr);
    ~PortalSettingsStandIn() override;

    // Registers the object and takes the name; false (with a warning) when
    // the bus refuses either.
    bool start();
    // Gives the name up and takes the object away, as a portal that ends.
    void stop();
    bool isRunning() const { return m_running; }

    uint colorScheme() const { return m_colorScheme; }
    // Stores the value and, while running and only on a real change, tells
    // SettingChanged.
    void setColorScheme(uint scheme);

    // How many Read calls were answered.
    int reads() const { return m_reads; }

public slots:
    // The portal's method the application calls (Q_SCRIPTABLE: only this and
    // the signal go on the bus).
    Q_SCRIPTABLE QDBusVariant Read(const QString &nameSpace, const QString &key);

signals:
    Q_SCRIPTABLE void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
    uint m_colorScheme;
    bool m_running = false;
    int m_reads = 0;
};
