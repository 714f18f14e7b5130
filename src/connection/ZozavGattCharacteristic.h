// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <memory>
#include <optional>

class ZozavGattService;

// One characteristic of a peripheral's service.  The peripheral that owns it
// creates it and keeps it up to date (notification state, latest value);
// everyone else only reads it.  Characteristics are compared by identity:
// two references are the same characteristic exactly when they point to the
// same object.
class ZozavGattCharacteristic
{
public:
    // Property bits as the Bluetooth specification numbers them.
    enum Property : unsigned {
        Broadcast = 0x01,
        Read = 0x02,
        WriteWithoutResponse = 0x04,
        Write = 0x08,
        Notify = 0x10,
        Indicate = 0x20,
    };
    Q_DECLARE_FLAGS(Properties, Property)

    ZozavGattCharacteristic(
        QString uuid, Properties properties, const std::shared_ptr<ZozavGattService> &service = {});

    // Text form of ZozavGattUuid ("FFC1").
    const QString &uuid() const { return m_uuid; }
    Properties properties() const { return m_properties; }
    // The service this characteristic belongs to, while it exists.
    std::shared_ptr<ZozavGattService> service() const { return m_service.lock(); }
    bool isNotifying() const { return m_notifying; }
    // The latest value read or notified; none before the first.  A peripheral
    // stores each value right before it reports it to its delegate.
    const std::optional<QByteArray> &value() const { return m_value; }

    // For the peripheral that owns the characteristic.
    void setNotifying(bool notifying) { m_notifying = notifying; }
    void setValue(std::optional<QByteArray> value) { m_value = std::move(value); }

private:
    QString m_uuid;
    Properties m_properties;
    std::weak_ptr<ZozavGattService> m_service;
    bool m_notifying = false;
    std::optional<QByteArray> m_value;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZozavGattCharacteristic::Properties)

using ZozavGattCharacteristicRef = std::shared_ptr<ZozavGattCharacteristic>;
