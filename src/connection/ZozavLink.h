// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavBLEConnectionEvent.h"
#include "ZozavCentralManaging.h"
#include "ZozavConnectedAmp.h"
#include "ZozavDevice.h"
#include "ZozavDeviceList.h"
#include "ZozavGattSetUp.h"
#include "ZozavPeripheral.h"
#include "ZozavTransportError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ManagerStatus;
class ZozavEventLog;
class ZozavSavedAmpStoring;

// The link to one amp: the application's one Bluetooth central, scanning,
// connecting and remembering the amp, the GATT set-up, automatic
// reconnection to the remembered amp, and the end of every link, whatever its
// cause, through one reset.  It is the delegate of its central and of the
// peripheral it holds; the callbacks of a peripheral other than the one held
// are ignored.  What the amp notifies, and the platform's word that the
// peripheral takes writes again, go out as signals.  Main thread only.
class ZozavLink : public QObject,
                  public ZozavConnectedAmp,
                  public ZozavCentralDelegate,
                  public ZozavPeripheralDelegate
{
    Q_OBJECT

public:
    // Resumed once when a pending connect ends: no error when the link is
    // ready, else why it failed.
    using ConnectCompletion = std::function<void(const std::optional<ZozavTransportError> &error)>;

    // The link becomes the central's delegate.
    ZozavLink(std::unique_ptr<ZozavCentralManaging> central, Clock &clock,
        ZozavSavedAmpStoring &savedAmpStore, ManagerStatus &status, ZozavEventLog &log,
        QObject *parent = nullptr);
    ~ZozavLink() override;

    // --- ZozavConnectedAmp ---
    const ZozavPeripheralRef &connectedPeripheral() const override { return m_connectedPeripheral; }
    ZozavAmpModel connectedAmpModel() const override { return m_connectedAmpModel; }
    const ZozavGattCharacteristicRef &writeCharacteristic() const override
    {
        return m_gatt.writeCharacteristic();
    }

    const QList<ZozavDevice> &discoveredDevices() const { return m_devices.devices(); }
    // The user asked for the link's end and the platform has not reported it yet.
    bool isUserDisconnecting() const { return m_userDisconnecting; }
    bool hasPendingConnect() const { return bool(m_connectContinuation); }

    // Lists the amps the system already knows and starts a scan for more.
    void startScanning();
    void stopScanning();
    // Starts connecting to a listed amp and remembers it.  `onReady`, when
    // given, is resumed once: at readiness, or with the error that ended the
    // attempt.
    void connectTo(const ZozavDevice &device, ConnectCompletion onReady = {});
    // Drops the link on the user's request; no reconnection follows.
    void disconnectFromAmp();
    // As disconnectFromAmp(), and forgets the remembered amp.
    void forgetSavedAmp();
    // Every end of a link goes through here: a pending connect is resumed
    // with the reason, the reason reaches the state machine, linkReset() is
    // emitted for the other parts, and the amp is no longer held.
    void reset(const ZozavBLEConnectionEvent &reason);
    // Reconnects to the remembered amp while the radio is on.
    void attemptAutoReconnect();
    // The amp stayed silent: its link is dropped and made anew.
    void reconnectAfterSilentAmp();

    // --- ZozavCentralDelegate ---
    void centralManagerDidUpdateState(ZozavCentralManaging &central) override;
    void centralManagerDidDiscover(ZozavCentralManaging &central, const ZozavPeripheralRef &peripheral,
        const ZozavAdvertisement &advertisement, int rssi) override;
    void centralManagerDidConnect(
        ZozavCentralManaging &central, const ZozavPeripheralRef &peripheral) override;
    void centralManagerDidFailToConnect(ZozavCentralManaging &central, const ZozavPeripheralRef &peripheral,
        const std::optional<QString> &error) override;
    void centralManagerDidDisconnectPeripheral(ZozavCentralManaging &central,
        const ZozavPeripheralRef &peripheral, const std::optional<QString> &error) override;

    // --- ZozavPeripheralDelegate ---
    void peripheralDidDiscoverServices(
        ZozavPeripheral &peripheral, const std::optional<QString> &error) override;
    void peripheralDidDiscoverCharacteristics(ZozavPeripheral &peripheral, const ZozavGattServiceRef &service,
        const std::optional<QString> &error) override;
    void peripheralDidUpdateNotificationState(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error) override;
    void peripheralDidUpdateValue(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error) override;
    void peripheralIsReadyToSendWriteWithoutResponse(ZozavPeripheral &peripheral) override;
    void peripheralDidFailToWriteWithoutResponse(ZozavPeripheral &peripheral,
        const ZozavGattCharacteristicRef &characteristic, const QString &error) override;

signals:
    void discoveredDevicesChanged();
    void connectedAmpModelChanged();
    // The amp confirmed its notifications: the link carries messages now.
    void ready();
    // The amp notified these bytes on "FFC2".
    void notified(const QByteArray &bytes);
    // The peripheral held takes writes without response again.
    void takesWritesAgain();
    // A link ended: whatever the other parts held of it goes.
    void linkReset();
    // The platform refused a write without response to the amp: its bytes
    // are lost.  `error` says why.
    void writeRefused(const QString &error);

private:
    // The peripheral is the one held (by identity).
    bool isConnectedPeripheral(const ZozavPeripheral &peripheral) const;
    bool isConnectedPeripheral(const ZozavPeripheralRef &peripheral) const;
    QString connectedIdentifier() const;
    void takePeripheral(const ZozavPeripheralRef &peripheral, ZozavAmpModel model);
    void setConnectedPeripheral(const ZozavPeripheralRef &peripheral);
    void setConnectedAmpModel(ZozavAmpModel model);
    void cancelLink(const ZozavPeripheralRef &peripheral);
    void handleConnected(const ZozavPeripheralRef &peripheral);
    void handleDisconnected(const ZozavPeripheralRef &peripheral, const std::optional<QString> &error);
    void failPendingConnect(const QString &message);
    void completePendingConnect();
    // A step of the set-up failed: the link ends with `message`, and is not
    // made again.
    void failLinkSetUp(const QString &message);
    // The amp's service was not among those discovered: the link is made
    // again, once, before the set-up fails.
    void reconnectForMissingService();
    void resumePendingConnect(const std::optional<ZozavTransportError> &error);
    // Sets `lastError` to what went wrong with a link; a link that comes up
    // later clears it, unless something else has said otherwise since.
    void setLinkError(const QString &error);

    ZozavSavedAmpStoring &m_savedAmpStore;
    ManagerStatus &m_status;
    ZozavEventLog &m_log;
    ZozavDeviceList m_devices;
    ZozavGattSetUp m_gatt;
    std::unique_ptr<ZozavCentralManaging> m_central;
    ZozavPeripheralRef m_connectedPeripheral;
    ZozavAmpModel m_connectedAmpModel = ZozavAmpModel::Unknown;
    bool m_userDisconnecting = false;
    // This link is already the second chance of one that missed the amp's
    // service.
    bool m_remadeForMissingService = false;
    // The link held was cancelled to be made again once its end is reported.
    bool m_remakeAfterCancel = false;
    // Peripherals whose link this link cancelled and whose disconnect report
    // has not come yet: that report ends the cancelled link, never a new one
    // made to the same amp in the meantime.
    QSet<QString> m_awaitedCancelReports;
    ConnectCompletion m_connectContinuation;
    // The error a link last set.
    std::optional<QString> m_linkError;
};
