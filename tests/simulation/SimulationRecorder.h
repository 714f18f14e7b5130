// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavCentralManaging.h"
#include "ZozavGattUuid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stands where the Bluetooth manager stands: the delegate of a central and
// of its peripherals.  Records every callback as a line of text and keeps
// the notified values, so tests can assert on what reached the application.
class SimulationRecorder final : public ZozavCentralDelegate, public ZozavPeripheralDelegate
{
public:
    // One line per callback in call order. The exception is FFC2 updates that carry a value, which
    // go only to values.
    QStringList events;
    QList<QByteArray> values; // "FFC2" notifications, in order
    // Every discovered peripheral in discovery order, repeats included.
    QList<ZozavPeripheralRef> discovered;
    // Called with each line just after it is appended. It is skipped when empty.
    std::function<void(const QString &)> onEvent;

    void centralManagerDidUpdateState(ZozavCentralManaging &central) override
    {
        // The state is logged as its integer value.
        record(QStringLiteral("state %1").arg(int(central.state())));
    }
    void centralManagerDidDiscover(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral,
        const ZozavAdvertisement &advertisement, int rssi) override
    {
        discovered.append(peripheral);
        // The two-string arg fills %1 and %2, and the next arg fills %3 with the RSSI. A missing
        // local name prints as "-", as in "discover ID - -50".
        record(QStringLiteral("discover %1 %2 %3")
                   .arg(peripheral->identifier(), advertisement.localName.value_or(QStringLiteral("-")))
                   .arg(rssi));
    }
    void centralManagerDidConnect(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral) override
    {
        record(QStringLiteral("connect %1").arg(peripheral->identifier()));
    }
    void centralManagerDidFailToConnect(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral,
        const std::optional<QString> &error) override
    {
        // An absent error prints as "-", so a failure with no reason still has three fields.
        record(
            QStringLiteral("fail %1 %2").arg(peripheral->identifier(), error.value_or(QStringLiteral("-"))));
    }
    void centralManagerDidDisconnectPeripheral(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral,
        const std::optional<QString> &error) override
    {
        record(QStringLiteral("disconnect %1 %2")
                   .arg(peripheral->identifier(), error.value_or(QStringLiteral("-"))));
    }

    void peripheralDidDiscoverServices(
        ZozavPeripheral &peripheral, const std::optional<QString> &error) override
    {
        QStringList uuids;
        // A null service list, meaning not yet discovered, logs "none". An empty list logs nothing
        // after "services ", so the two cases stay distinguishable.
        if (peripheral.services()) {
            for (const auto &service : *peripheral.services())
                uuids.append(service->uuid());
        }
        record(QStringLiteral("services %1%2")
                   .arg(peripheral.services() ? uuids.join(QLatin1Char(',')) : QStringLiteral("none"),
                       error ? QStringLiteral(" error") : QString()));
    }
    void peripheralDidDiscoverCharacteristics(
        ZozavPeripheral &, const ZozavGattServiceRef &service, const std::optional<QString> &error) override
    {
        QStringList uuids;
        if (service->characteristics()) {
            for (const auto &characteristic : *service->characteristics())
                uuids.append(characteristic->uuid());
        }
        record(QStringLiteral("characteristics %1 %2%3")
                   .arg(service->uuid(),
                       service->characteristics() ? uuids.join(QLatin1Char(',')) : QStringLiteral("none"),
                       error ? QStringLiteral(" error") : QString()));
    }
    void peripheralDidUpdateNotificationState(ZozavPeripheral &,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error) override
    {
        // Unlike the other callbacks, which only append " error", this one includes the error text
        // itself.
        record(QStringLiteral("notifying %1 %2%3")
                   .arg(characteristic->uuid(),
                       characteristic->isNotifying() ? QStringLiteral("on") : QStringLiteral("off"),
                       error ? QStringLiteral(" error ") + *error : QString()));
    }
    void peripheralDidUpdateValue(ZozavPeripheral &, const ZozavGattCharacteristicRef &characteristic,
        const std::optional<QString> &error) override
    {
        // An FFC2 update with a value is stored and neither logged nor passed to onEvent. One
        // without a value falls through and logs "value FFC2 " with empty hex.
        if (characteristic->uuid() == QStringLiteral("FFC2") && characteristic->value())
            values.append(*characteristic->value());
        else
            record(QStringLiteral("value %1 %2%3")
                       .arg(characteristic->uuid(),
                           QString::fromLatin1(characteristic->value().value_or(QByteArray()).toHex()),
                           error ? QStringLiteral(" error") : QString()));
    }
    void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &) override
    {
        record(QStringLiteral("ready"));
    }
    void peripheralDidFailToWriteWithoutResponse(
        ZozavPeripheral &, const ZozavGattCharacteristicRef &characteristic, const QString &) override
    {
        record(QStringLiteral("write refused %1").arg(characteristic->uuid()));
    }

    QByteArray receivedBytes() const
    {
        // Concatenates the stored FFC2 values in arrival order.
        QByteArray all;
        for (const QByteArray &value : values)
            all.append(value);
        return all;
    }

private:
    void record(const QString &event)
    {
        events.append(event);
        if (onEvent)
            onEvent(event);
    }
};

// Finds a discovered characteristic of a peripheral by its UUID text.
inline ZozavGattCharacteristicRef findCharacteristic(const ZozavPeripheral &peripheral, const QString &uuid)
{
    // Returns a null ref when services are undiscovered or nothing matches. Services whose
    // characteristics are undiscovered are skipped. The first match in service order wins, and the
    // UUID text must match exactly, case included.
    if (!peripheral.services())
        return {};
    for (const auto &service : *peripheral.services()) {
        if (!service->characteristics())
            continue;
        for (const auto &characteristic : *service->characteristics()) {
            if (characteristic->uuid() == uuid)
                return characteristic;
        }
    }
    return {};
}
