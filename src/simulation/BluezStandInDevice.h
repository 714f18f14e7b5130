// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BluezStandInTimings.h"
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
#include <optional>

class BluezObjectTree;

// One Bluetooth LE device of the BlueZ stand-in: an "org.bluez.Device1"
// object whose link, GATT objects and requests are carried by a simulated
// peripheral with a simulated amp.  It behaves as bluetoothd and a real amp
// do:
// - The object exists only while bluetoothd knows the device: from its
//   first sighting in a discovery (a device never connected is forgotten
//   again a while after the discovery ended), or for good once connected
//   (remembered), also across a restart of the daemon.  Its "RSSI" is there
//   only while a discovery sees the amp advertise.
// - An amp switched off does not advertise: a Connect to it waits and fails
//   after a while as out of range, unless the amp is switched on meanwhile.
// - Connect brings the link up after a short delay, then resolves the
//   attributes (the GATT objects appear, then "ServicesResolved") and only
//   then answers.  The GATT objects stay after a disconnect (the cache) and
//   serve the next link.  On request "ServicesResolved" comes before the
//   objects (a race bluetoothd has).
// - The link's MTU is the largest both sides take (bluetoothd asks for
//   517); notifications are cut at MTU - 3 and a longer write without
//   response is refused.
// ReadValue, WriteValue, StartNotify and StopNotify go to the peripheral,
// and the amp's notifications come out as changes of the notify
// characteristic's "Value".  A write waits for its reply while the
// peripheral refuses writes, so back-pressure reaches the caller as
// BlueZ's queued writes do.  Main thread only.
class BluezStandInDevice final : public ZozavPeripheralDelegate
{
public:
    // bluetoothd's own limit of the MTU it negotiates.
    static constexpr int largestMtu = 517;

    BluezStandInDevice(BluezObjectTree &tree, QString adapterPath, std::shared_ptr<SimulatedEventQueue> queue,
        const QString &address, const QString &name, const SimulatedAmpBehaviour &behaviour, int rssi,
        const BluezStandInTimings &timings, SimulatedGattLayout layout = {});
    ~BluezStandInDevice() override;

    const QString &address() const { return m_address; }
    const QString &path() const { return m_path; }
    const QString &name() const { return m_name; }
    SimulatedPeripheral &peripheral() const { return *m_peripheral; }
    SimulatedAmp &amp() const { return *m_peripheral->amp(); }
    // "Connected": the link is up (its attributes may still be resolving).
    bool isConnected() const { return m_link == Link::resolving || m_link == Link::connected; }
    // A link or a Connect under way.
    bool hasLink() const { return m_link != Link::idle; }
    // The bus name of the client that asked for the link.
    const QString &linkOwner() const { return m_linkOwner; }

    // --- What bluetoothd knows of the device ---
    bool isRemembered() const { return m_remembered; }
    bool isOnBus() const { return m_onBus; }
    // bluetoothd knows the device from an earlier session; with
    // `adapterPresent` its object appears now (without an RSSI).
    void remember(bool adapterPresent);
    // The adapter came (back): a remembered device's object appears.
    void adapterAdded();
    // The adapter went, or with `daemonGone` the whole daemon: the link ends
    // and every object of the device is gone (the caller takes them off the
    // bus; a daemon that dies answers nothing more).
    void adapterRemoved(bool daemonGone);

    // --- The radio ---
    void discoveryStarted();
    void discoveryStopped();
    bool isSwitchedOn() const { return m_switchedOn; }
    // Off: the link drops and the amp stops advertising.  On: it advertises
    // again (sighted when `discovering`) and a waiting Connect goes through.
    void switchOn(bool on, bool discovering);
    // The largest MTU the amp takes (23 at first).
    void setAmpMtu(int mtu) { m_ampMtu = mtu; }
    // The MTU of a link: what both sides take.
    int mtu() const;
    // From now on (delay >= 0) "ServicesResolved" comes `delay` seconds
    // before the GATT objects, which are found anew on each such link: on
    // the next `links` links, or on every one when `links` is negative.  A
    // negative delay ends that.
    void setLateAttributes(double delay, int links = -1)
    {
        m_lateAttributes = delay;
        m_lateLinks = links;
    }
    // The next `count` write commands (a negative count: all of them) are
    // refused as bluetoothd refuses one it cannot queue.
    void refuseWrites(int count) { m_refusedWrites = count; }
    // The next `count` Connect() calls fail with this D-Bus error (a
    // negative count: all of them).
    void refuseConnects(int count, const QString &error, const QString &text);

    // Takes a call to the device or one of its GATT objects; false when the
    // path is not this device's.
    bool handleCall(const QDBusMessage &call);

    // --- Controls ---
    // The link ends from the amp's side (or the radio's).
    void dropLink();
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
    enum class Link { idle, connecting, resolving, connected };

    struct PendingWrite
    {
        QDBusMessage call;
        ZozavGattCharacteristicRef characteristic;
        QByteArray data;
        ZozavWriteType type;
    };
    struct Refusal
    {
        int count = 0;
        QString error;
        QString text;
    };

    void exportObject(bool sighted);
    void sighted();
    void connectCall(const QDBusMessage &call);
    void linkUp();
    void resolved();
    void finishConnect();
    // Ends the link or the attempt; a Connect still waiting fails with
    // `error` and `text`.
    void closeLink(const QString &error, const QString &text);
    void forgetLater();
    // Lays the GATT objects out over the link's attributes; with `announce`
    // they are put on the bus (else they are there from an earlier link).
    void exportAttributes(bool announce);
    void removeAttributes();
    void characteristicCall(const QDBusMessage &call, const ZozavGattCharacteristicRef &characteristic);
    void descriptorCall(const QDBusMessage &call, const ZozavGattCharacteristicRef &characteristic);
    void pumpWrites();
    void failPending(const QString &error, const QString &text);
    void dropPending();

    BluezObjectTree &m_tree;
    QString m_adapterPath;
    std::shared_ptr<SimulatedEventQueue> m_queue;
    const BluezStandInTimings &m_timings;
    QString m_address;
    QString m_path;
    QString m_name;
    int m_rssi;
    std::shared_ptr<SimulatedPeripheral> m_peripheral;

    bool m_remembered = false;
    bool m_onBus = false;
    bool m_switchedOn = true;
    int m_ampMtu = 23;
    double m_lateAttributes = -1;
    int m_lateLinks = -1;
    int m_refusedWrites = 0;
    Refusal m_refusal;
    // Tags of the queued work: sightings, and forgetting a device.
    const int m_sightingTag = 0;
    const int m_forgetTag = 0;

    Link m_link = Link::idle;
    std::optional<QDBusMessage> m_pendingConnect;
    QString m_linkOwner;
    int m_servicesAwaited = 0;
    bool m_attributesOnBus = false;
    QHash<QString, ZozavGattCharacteristicRef> m_characteristicPaths; // "…/charNNNN"
    QHash<QString, ZozavGattCharacteristicRef> m_descriptorPaths; // "…/descNNNN" (client configuration)
    QHash<const ZozavGattCharacteristic *, QString> m_pathOf;
    QHash<const ZozavGattCharacteristic *, QList<QDBusMessage>> m_pendingReads;
    QHash<const ZozavGattCharacteristic *, QList<QDBusMessage>> m_pendingNotifySettings;
    QList<PendingWrite> m_pendingWrites;
    QStringList m_requests;
};
