// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavGattService.h"

#include <QByteArray>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

// One service of a connected device: its QLowEnergyService, the
// characteristics handed out for it, and the requests that wait for an
// answer from it.  Outcomes go to the owner's report callbacks as soon as
// QtBluetooth gives them; the owner (QtBluetoothPeripheral) decides when
// its delegate hears them.
class QtBluetoothService final : public QObject
{
    Q_OBJECT

public:
    struct Reports
    {
        // Characteristic discovery ended: the list, or none and an error.
        std::function<void(const ZozavGattServiceRef &, std::optional<QList<ZozavGattCharacteristicRef>>,
            std::optional<QString>)>
            characteristicsDiscovered;
        // A notification setting was written (its new state), or failed.
        std::function<void(const ZozavGattCharacteristicRef &, std::optional<bool>, std::optional<QString>)>
            notificationStateUpdated;
        // A notification or read brought a value, or a read failed.
        std::function<void(
            const ZozavGattCharacteristicRef &, std::optional<QByteArray>, std::optional<QString>)>
            valueUpdated;
        // A write without response was refused (QtBluetooth does not say
        // which: the last one written).
        std::function<void(const ZozavGattCharacteristicRef &, const QString &)> writeRefused;
    };

    // Takes `service` over (it becomes a child of this object).
    QtBluetoothService(QLowEnergyService *service, Reports reports, QObject *parent = nullptr);

    const ZozavGattServiceRef &ref() const { return m_ref; }
    bool holds(const ZozavGattCharacteristicRef &characteristic) const;

    void discoverCharacteristics(const QStringList &characteristicUuids);
    void setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic);
    void readValue(const ZozavGattCharacteristicRef &characteristic);
    // False when the characteristic is not one of this service's.
    bool write(const ZozavGattCharacteristicRef &characteristic, const QByteArray &data,
        QLowEnergyService::WriteMode mode);

    // Stops reporting and deletes itself once QtBluetooth is done with the
    // current signal (the link is gone).
    void retire();

private:
    struct Characteristic
    {
        ZozavGattCharacteristicRef ref;
        QLowEnergyCharacteristic characteristic;
    };

    const Characteristic *find(const ZozavGattCharacteristicRef &characteristic) const;
    const Characteristic *find(const QLowEnergyCharacteristic &characteristic) const;
    void onStateChanged(QLowEnergyService::ServiceState state);
    void onError(QLowEnergyService::ServiceError error);
    void onDescriptorWritten(const QLowEnergyDescriptor &descriptor, const QByteArray &value);
    void onValue(const QLowEnergyCharacteristic &characteristic, const QByteArray &value, bool isRead);
    void reportCharacteristics(const std::optional<QString> &error);

    QPointer<QLowEnergyService> m_service;
    Reports m_reports;
    ZozavGattServiceRef m_ref;
    QList<Characteristic> m_characteristics;
    QStringList m_filter;
    bool m_discoveryAnswered = true;
    QList<ZozavGattCharacteristicRef> m_pendingNotifyWrites;
    QList<ZozavGattCharacteristicRef> m_pendingReads;
    ZozavGattCharacteristicRef m_lastWritten;
};
