// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SimulatedEventQueue.h"
#include "SimulatedPeripheral.h"
#include "ZozavCentralManaging.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A simulated Bluetooth central: a world of advertisers (amps, nameless
// devices, other devices) that a scan reports, that can be connected to,
// dropped, switched off and forgotten, and a radio that can lose power.
// Every callback goes through the shared event queue, later than the call
// that caused it.
class SimulatedCentral final : public ZozavCentralManaging
{
public:
    explicit SimulatedCentral(Clock &clock, ZozavCentralState state = ZozavCentralState::PoweredOn);
    ~SimulatedCentral() override;

    std::shared_ptr<SimulatedEventQueue> queue() const { return m_queue; }

    // --- The world ---
    // An amp of the given behaviour that advertises `name` as its local
    // name and also has it as its own name.
    std::shared_ptr<SimulatedPeripheral> addAmp(const QString &identifier, const QString &name,
        const SimulatedAmpBehaviour &behaviour, int rssi = -55);
    // As above, with the behaviour of the model that the name gives.
    std::shared_ptr<SimulatedPeripheral> addAmp(
        const QString &identifier, const QString &name, int rssi = -55);
    // Any peripheral, advertising the local name and services given (no
    // name at all: a nameless advertiser).
    std::shared_ptr<SimulatedPeripheral> addAdvertiser(std::shared_ptr<SimulatedPeripheral> peripheral,
        std::optional<QString> localName, QStringList serviceUuids, int rssi = -70);
    // A device without name that advertises the given services.
    std::shared_ptr<SimulatedPeripheral> addNamelessAdvertiser(
        const QString &identifier, QStringList serviceUuids, int rssi = -80);
    std::shared_ptr<SimulatedPeripheral> peripheral(const QString &identifier) const;

    // The device is switched on (advertising and connectable) or off.
    // Switching on completes an open connection request; switching off
    // drops a live connection with an error.
    void setAdvertising(const QString &identifier, bool advertising);
    // The device advertises once more, with a new signal strength when given;
    // reported while scanning, whatever the duplicates option.
    void advertiseAgain(const QString &identifier, std::optional<int> rssi = std::nullopt);
    // The system holds (or stops holding) a connection to the device, so
    // retrieveConnectedPeripherals() lists it.
    void setSystemConnected(const QString &identifier, bool connected);
    // The system forgets the device: retrievePeripherals() no longer finds it.
    void forgetPeripheral(const QString &identifier);
    // Powers the radio on or off (any state other than poweredOn drops every
    // link silently, stops the scan and ends connection requests).
    void setState(ZozavCentralState state);
    // An adapter appears while the radio is `unsupported`, and the platform
    // does not say so: the state becomes `state` only when the application
    // looks again (lookAgainForAdapter()).
    void plugInAdapterUnannounced(ZozavCentralState state = ZozavCentralState::PoweredOn)
    {
        m_unannouncedState = state;
    }
    // The next connection request fails with this error (none: a failure
    // without an error).
    void failNextConnect(std::optional<QString> error);
    // Seconds between a connection request and its outcome.
    void setConnectDelay(double seconds) { m_connectDelay = seconds; }
    // The link breaks without anyone asking (reported when a link was open).
    void disconnectUnexpectedly(const QString &identifier,
        const QString &error = QStringLiteral("The connection has timed out unexpectedly."));

    // --- Records ---
    bool isScanning() const { return m_scanning; }
    bool isConnectionOpen(const QString &identifier) const;
    // Every operation the application called, as text ("scan [] duplicates=false",
    // "stopScan", "connect ID", "cancel ID", "retrieveConnected [FFC0]",
    // "retrieve [ID]", "lookAgainForAdapter").
    const QStringList &calls() const { return m_calls; }
    // Calls the platform would refuse (scanning or connecting while powered off).
    const QStringList &violations() const { return m_violations; }
    void clearRecords();

    // --- ZozavCentralManaging ---
    ZozavCentralState state() const override { return m_state; }
    void scanForPeripherals(const QStringList &serviceUuids, bool allowDuplicates) override;
    void stopScan() override;
    QList<ZozavPeripheralRef> retrieveConnectedPeripherals(const QStringList &serviceUuids) override;
    QList<ZozavPeripheralRef> retrievePeripherals(const QStringList &identifiers) override;
    void connect(const ZozavPeripheralRef &peripheral) override;
    void cancelPeripheralConnection(const ZozavPeripheralRef &peripheral) override;
    void lookAgainForAdapter() override;

protected:
    void delegateDidChange() override;

private:
    struct Advertiser
    {
        std::shared_ptr<SimulatedPeripheral> peripheral;
        std::optional<QString> localName;
        QStringList serviceUuids;
        int rssi = -70;
        bool advertising = true;
        bool systemConnected = false;
        bool known = true;
    };

    Advertiser *find(const QString &identifier);
    const Advertiser *find(const QString &identifier) const;
    void reportDiscovery(const QString &identifier);
    void completeConnect(const QString &identifier);
    void postStateUpdate();
    void postDisconnect(const std::shared_ptr<SimulatedPeripheral> &peripheral, std::optional<QString> error);

    std::shared_ptr<SimulatedEventQueue> m_queue;
    ZozavCentralState m_state;
    QList<Advertiser> m_advertisers;
    bool m_scanning = false;
    QStringList m_scanFilter;
    QSet<QString> m_pendingConnects;
    QSet<QString> m_connected; // links opened by the application
    std::optional<std::optional<QString>> m_failNextConnect;
    double m_connectDelay = 0;
    std::optional<ZozavCentralState> m_unannouncedState;
    QStringList m_calls;
    QStringList m_violations;
};
