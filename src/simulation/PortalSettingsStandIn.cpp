// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PortalSettingsStandIn.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QLoggingCategory>

PortalSettingsStandIn::PortalSettingsStandIn(QDBusConnection bus, uint colorScheme, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_colorScheme(colorScheme)
{
}

PortalSettingsStandIn::~PortalSettingsStandIn()
{
    stop();
}

bool PortalSettingsStandIn::start()
{
    // A second start while running does nothing and succeeds.
    if (m_running)
        return true;
    // Only the Q_SCRIPTABLE members go on the bus: Read and SettingChanged.
    if (!m_bus.registerObject(QLatin1String(objectPath), this,
            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)) {
        qWarning() << "the portal stand-in could not register its object:" << m_bus.lastError().message();
        return false;
    }
    if (!m_bus.registerService(QLatin1String(serviceName))) {
        qWarning() << "the portal stand-in could not take its name:" << m_bus.lastError().message();
        // Taking the object back off when the name is refused leaves nothing registered, so a
        // later start() begins from scratch.
        m_bus.unregisterObject(QLatin1String(objectPath));
        return false;
    }
    m_running = true;
    return true;
}

void PortalSettingsStandIn::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_bus.unregisterService(QLatin1String(serviceName));
    m_bus.unregisterObject(QLatin1String(objectPath));
}

void PortalSettingsStandIn::setColorScheme(uint scheme)
{
    // Setting the same value again emits no signal.
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    // While stopped the value is only stored, and a later Read answers it.
    if (m_running)
        emit SettingChanged(QLatin1String(appearanceNamespace), QLatin1String(colorSchemeKey),
            QDBusVariant(QVariant::fromValue(scheme)));
}

QDBusVariant PortalSettingsStandIn::Read(const QString &nameSpace, const QString &key)
{
    if (nameSpace != QLatin1String(appearanceNamespace) || key != QLatin1String(colorSchemeKey)) {
        // After sendErrorReply, QtDBus sends the error and ignores the value this method returns.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
            QStringLiteral("Requested setting not found"));
        return {};
    }
    // Only successful reads are counted; a NotFound answer is not.
    ++m_reads;
    // The portal's Read wraps the value in a second variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_colorScheme))));
}
