// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavBluetoothDelegate.h"
#include "ZozavGattService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ZozavPeripheral;

enum class ZozavWriteType {
    withResponse,
    withoutResponse,
};

// Receives a peripheral's callbacks (the manager, while it holds the
// peripheral).  `error` is the platform's description of a failure, none on
// success.
class ZozavPeripheralDelegate : public ZozavBluetoothDelegate
{
public:
    // Service discovery ended; the peripheral's services() now holds the
    // result (absent when discovery failed).
    virtual void peripheralDidDiscoverServices(
        ZozavPeripheral &peripheral, const std::optional<QString> &error)
        = 0;
    // Characteristic discovery for one service ended; the service's
    // characteristics() now holds the result.
    virtual void peripheralDidDiscoverCharacteristics(
        ZozavPeripheral &peripheral, const ZozavGattServiceRef &service, const std::optional<QString> &error)
        = 0;
    // A setNotifyValue() request ended; the characteristic's isNotifying()
    // tells the outcome.
    virtual void peripheralDidUpdateNotificationState(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
        = 0;
    // A notification arrived or a read ended; the characteristic's value()
    // holds the bytes.
    virtual void peripheralDidUpdateValue(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error)
        = 0;
    // canSendWriteWithoutResponse() turned true again after it was false.
    virtual void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &peripheral) = 0;
    // A write without response that writeValue() took was refused on its
    // way to the device (longer than the link carries, or the link would not
    // take it): its bytes are lost.  Platforms that cannot tell never call
    // it.
    virtual void peripheralDidFailToWriteWithoutResponse(
        ZozavPeripheral &peripheral, const ZozavGattCharacteristicRef &characteristic, const QString &error)
    {
        Q_UNUSED(peripheral)
        Q_UNUSED(characteristic)
        Q_UNUSED(error)
    }
};

// One remote Bluetooth LE device, as the central hands it out.  Shared by
// reference (ZozavPeripheralRef); for one identifier a central hands out the
// same object for as long as it knows the device.
//
// Every request is answered through the delegate later, on the main thread,
// never inside the call that made it.  An implementation keeps the peripheral
// alive while it delivers a callback (notifyDelegate() does so), so a delegate
// may drop its last reference from inside a callback.
class ZozavPeripheral : public std::enable_shared_from_this<ZozavPeripheral>
{
public:
    ZozavPeripheral() = default;
    ZozavPeripheral(const ZozavPeripheral &) = delete;
    ZozavPeripheral &operator=(const ZozavPeripheral &) = delete;
    virtual ~ZozavPeripheral();

    // The text form of the platform's device identifier: an upper-case
    // Bluetooth address on Linux, an upper-case UUID elsewhere
    // (see ZozavSavedAmpStore::normalizedIdentifier).
    virtual QString identifier() const = 0;
    // The device's own (GAP) name; none when the device has not told it.
    virtual std::optional<QString> name() const = 0;

    // Held weakly: a destroyed delegate receives nothing.
    void setDelegate(ZozavPeripheralDelegate *delegate) { m_delegate = ZozavDelegateRef(delegate); }
    ZozavPeripheralDelegate *delegate() const { return m_delegate.get(); }

    // Absent before service discovery, and when it failed.
    const std::optional<QList<ZozavGattServiceRef>> &services() const { return m_services; }

    // An empty filter discovers everything.
    virtual void discoverServices(const QStringList &serviceUuids = {}) = 0;
    virtual void discoverCharacteristics(
        const QStringList &characteristicUuids, const ZozavGattServiceRef &service)
        = 0;
    virtual void setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic) = 0;
    virtual void readValue(const ZozavGattCharacteristicRef &characteristic) = 0;

    // The longest value one write of this type may carry.
    virtual int maximumWriteValueLength(ZozavWriteType type) const = 0;
    // Whether a write without response would be accepted now; when it turns
    // from false to true the delegate hears
    // peripheralIsReadyToSendWriteWithoutResponse().
    virtual bool canSendWriteWithoutResponse() const = 0;
    virtual void writeValue(
        const QByteArray &data, const ZozavGattCharacteristicRef &characteristic, ZozavWriteType type)
        = 0;

protected:
    void setServices(std::optional<QList<ZozavGattServiceRef>> services) { m_services = std::move(services); }

    // Calls the delegate, when one is set and still alive, keeping this
    // peripheral alive for the length of the call.
    void notifyDelegate(const std::function<void(ZozavPeripheralDelegate &, ZozavPeripheral &)> &call)
    {
        const std::shared_ptr<ZozavPeripheral> keepAlive = weak_from_this().lock();
        if (ZozavPeripheralDelegate *target = delegate())
            call(*target, *this);
    }

private:
    ZozavDelegateRef<ZozavPeripheralDelegate> m_delegate;
    std::optional<QList<ZozavGattServiceRef>> m_services;
};

using ZozavPeripheralRef = std::shared_ptr<ZozavPeripheral>;
