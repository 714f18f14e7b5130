// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMetaType>
#include <QString>

// A change of the Bluetooth link, reduced into ManagerState::connection.
// `name` is meaningful only for the first three cases and empty otherwise.
class ZozavBLEConnectionEvent
{
public:
    enum class Kind {
        savedAmpAvailable,
        connectRequested,
        peripheralConnected,
        scanStarted,
        scanStopped,
        characteristicsReady,
        connectionFailed,
        disconnected,
        bluetoothUnavailable,
    };

    // Only these three factories take a name, and each moves it into the event.
    static ZozavBLEConnectionEvent savedAmpAvailable(QString name)
    {
        return { Kind::savedAmpAvailable, std::move(name) };
    }
    static ZozavBLEConnectionEvent connectRequested(QString name)
    {
        return { Kind::connectRequested, std::move(name) };
    }
    static ZozavBLEConnectionEvent peripheralConnected(QString name)
    {
        return { Kind::peripheralConnected, std::move(name) };
    }
    // Each returns a bare Kind, which converts through the private, non-explicit constructor with
    // an empty name; code outside the class cannot make that conversion.
    static ZozavBLEConnectionEvent scanStarted() { return Kind::scanStarted; }
    static ZozavBLEConnectionEvent scanStopped() { return Kind::scanStopped; }
    static ZozavBLEConnectionEvent characteristicsReady() { return Kind::characteristicsReady; }
    static ZozavBLEConnectionEvent connectionFailed() { return Kind::connectionFailed; }
    static ZozavBLEConnectionEvent disconnected() { return Kind::disconnected; }
    static ZozavBLEConnectionEvent bluetoothUnavailable() { return Kind::bluetoothUnavailable; }

    // The reference points into the event and is valid only while the event lives.
    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    // For example "connectRequested(name: Zozav 2)" or "scanStarted".
    QString description() const;

    // Kind and name are both compared, so two connectRequested events for different amps differ,
    // while events of the unnamed kinds compare by kind alone.
    friend bool operator==(const ZozavBLEConnectionEvent &, const ZozavBLEConnectionEvent &) = default;

private:
    // Private, so events come only from the factories above.
    ZozavBLEConnectionEvent(Kind kind, QString name = {})
        : m_kind(kind)
        , m_name(std::move(name))
    {
    }

    Kind m_kind;
    QString m_name;
};

// Lets the event be held in a QVariant.
Q_DECLARE_METATYPE(ZozavBLEConnectionEvent)
