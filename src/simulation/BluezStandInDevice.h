#pragma once

#include "SimulatedAmpBehaviour.h"
#include "SimulatedEventQueue.h"
#include "SimulatedGattLayout.h"
#include "SimulatedPeripheral.h"
#include "ZozavPeripheral.h"

#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BluezObjectTree;

// One Bluetooth LE device of the BlueZ stand-in: an "org.bluez.Device1"
// object whose link, GATT objects and requests are carried by a simulated
// peripheral with a simulated amp.  Connect() opens the peripheral's link
// and discovers its GATT layout, which then appears as BlueZ's service,
// characteristic and descriptor objects; ReadValue, WriteValue, StartNotify
// and StopNotify go to the peripheral, and the amp's notifications come out
// as changes of the notify characteristic's "Value".  A write waits for its
// reply while the peripheral refuses writes, so back-pressure reaches the
// caller as BlueZ's queued writes do.  Main thread only.
class BluezStandInDevice final : public ZozavPeripheralDelegate
{
public:
    BluezStandInDevice(BluezObjectTree &tree, QString adapterPath, std::shared_ptr<SimulatedEventQueue> queue,
        const QString &address, const QString &name, const SimulatedAmpBehaviour &behaviour, int rssi,
        SimulatedGattLayout layout = {});
    ~BluezStandInDevice() override;

    const QString &address() const { return m_address; }
    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    SimulatedPeripheral &peripheral() const { return *m_peripheral; }
    SimulatedAmp &amp() const { return *m_peripheral->amp(); }
    bool isConnected() const { return m_peripheral->isLinkOpen(); }
    // The bus name of the client that opened the link.
    const QString &linkOwner() const { return m_linkOwner; }

    // Puts the device object on the bus (the adapter has seen it before).
    void exportObject();
    // A discovery started: the device is sighted again, with a fresh RSSI.
    void sighted();
    // Takes a call to the device or one of its GATT objects; false when the
    // path is not this device's.
    bool handleCall(const QDBusMessage &call);

    // --- Controls ---
    // The link ends from the amp's side (or the radio's).
    void dropLink();
    // The next `count` Connect() calls fail.
    void refuseConnects(int count) { m_connectsToRefuse = count; }
    // Every request the device took, in order ("Connect", "StartNotify FFC2",
    // "WriteValue FFC1 command 20", ...).
    const QStringList &requests() const { return m_requests; }
    // What the amp and the link found wrong in what was sent.
    QStringList issues() const;
    void clearRecords();

    // ZozavPeripheralDelegate
    void peripheralDidDiscoverServices(
        ZozavPeripheral &peripheral, const std::optional<QString> &error) override;
    void peripheralDidDiscoverCharacteristics(ZozavPeripheral &peripheral, const ZozavGattServiceRef &service,
        const std::optional<QString> &error) override;
    void peripheralDidUpdateNotificationState(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error) override;
    void peripheralDidUpdateValue(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error) override;
    void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &peripheral) override;

private:
    struct PendingWrite
    {
        QDBusMessage call;
        ZozavGattCharacteristicRef characteristic;
        QByteArray data;
        ZozavWriteType type;
    };

    void connectCall(const QDBusMessage &call);
    void closeLink();
    void exportAttributes();
    void characteristicCall(const QDBusMessage &call, const ZozavGattCharacteristicRef &characteristic);
    void descriptorCall(const QDBusMessage &call, const ZozavGattCharacteristicRef &characteristic);
    void pumpWrites();
    void failPending(const QString &error, const QString &text);

    BluezObjectTree &m_tree;
    QString m_adapterPath;
    QString m_address;
    QString m_path;
    QString m_name;
    int m_rssi;
    std::shared_ptr<SimulatedPeripheral> m_peripheral;

    int m_connectsToRefuse = 0;
    QString m_linkOwner;
    int m_servicesAwaited = 0;
    QHash<QString, ZozavGattCharacteristicRef> m_characteristicPaths; // "…/charNNNN"
    QHash<QString, ZozavGattCharacteristicRef> m_descriptorPaths; // "…/descNNNN" (client configuration)
    QHash<const ZozavGattCharacteristic *, QString> m_pathOf;
    QHash<const ZozavGattCharacteristic *, QList<QDBusMessage>> m_pendingReads;
    QHash<const ZozavGattCharacteristic *, QList<QDBusMessage>> m_pendingNotifySettings;
    QList<PendingWrite> m_pendingWrites;
    QStringList m_requests;
};
