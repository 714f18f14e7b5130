// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavBluetoothDelegate.h"
#include "ZozavPeripheral.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ZozavCentralManaging;

// The radio's power state, as the platform reports it.  The enum sits in a
// namespace of its own only so that the meta-object system, and with it QML,
// can read its keys; the code names it ZozavCentralState.
namespace ZozavCentralStateEnum {
Q_NAMESPACE

enum class ZozavCentralState {
    Unknown,
    Resetting,
    Unsupported,
    Unauthorized,
    PoweredOff,
    PoweredOn,
};
Q_ENUM_NS(ZozavCentralState)

} // namespace ZozavCentralStateEnum

using ZozavCentralState = ZozavCentralStateEnum::ZozavCentralState;

// What one advertisement carried that the application reads.
struct ZozavAdvertisement
{
    // The advertised local name, when the advertisement carried one as text.
    std::optional<QString> localName;
    // Advertised service UUIDs, in ZozavGattUuid text form.
    QStringList serviceUuids;
};

// Receives the central's callbacks (the Bluetooth manager).
class ZozavCentralDelegate : public ZozavBluetoothDelegate
{
public:
    // state() changed; also reported once to each newly set delegate.
    virtual void centralManagerDidUpdateState(ZozavCentralManaging &central) = 0;
    virtual void centralManagerDidDiscover(ZozavCentralManaging &central,
        const ZozavPeripheralRef &peripheral, const ZozavAdvertisement &advertisement, int rssi)
        = 0;
    virtual void centralManagerDidConnect(ZozavCentralManaging &central, const ZozavPeripheralRef &peripheral)
        = 0;
    // `error`: the platform's description of the failure, when it gave one.
    virtual void centralManagerDidFailToConnect(ZozavCentralManaging &central,
        const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
        = 0;
    // `error` is none for a clean disconnect (including one the application
    // asked for with cancelPeripheralConnection()).
    virtual void centralManagerDidDisconnectPeripheral(ZozavCentralManaging &central,
        const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
        = 0;
};

// The seam over the platform's Bluetooth LE central.  The application's one
// Bluetooth manager uses these seven operations and nothing else of it, and
// one more where a platform does not announce an adapter plugged in late.
// Implementations: the QtBluetooth central of the application and the
// simulated central of the tests and the demo.
//
// All calls are made on the main thread and all callbacks arrive there, each
// later than the call that caused it (never inside it).  The delegate is held
// weakly.  An implementation that is also a QObject must spell Qt's own
// connect as QObject::connect, since connect() below hides it.
class ZozavCentralManaging
{
public:
    ZozavCentralManaging() = default;
    ZozavCentralManaging(const ZozavCentralManaging &) = delete;
    ZozavCentralManaging &operator=(const ZozavCentralManaging &) = delete;
    virtual ~ZozavCentralManaging();

    void setDelegate(ZozavCentralDelegate *delegate)
    {
        m_delegate = ZozavDelegateRef(delegate);
        delegateDidChange();
    }
    ZozavCentralDelegate *delegate() const { return m_delegate.get(); }

    virtual ZozavCentralState state() const = 0;
    // An empty service filter reports every advertiser.  With
    // `allowDuplicates` false a device is reported once per scan, unless its
    // advertisement changes.
    virtual void scanForPeripherals(const QStringList &serviceUuids, bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    // Devices that the system holds connected and that offer one of the
    // services (ZozavGattUuid text form).  Answered at once.
    virtual QList<ZozavPeripheralRef> retrieveConnectedPeripherals(const QStringList &serviceUuids) = 0;
    // Devices that the system knows by these identifiers.  Answered at once.
    virtual QList<ZozavPeripheralRef> retrievePeripherals(const QStringList &identifiers) = 0;
    // Opens a connection request without a time limit: it stays open until
    // the delegate hears did-connect, did-fail-to-connect or a disconnect, or
    // the request is cancelled.
    virtual void connect(const ZozavPeripheralRef &peripheral) = 0;
    // Cancels a connection request or drops the connection; the delegate
    // hears the disconnect (without an error) unless nothing was open.
    virtual void cancelPeripheralConnection(const ZozavPeripheralRef &peripheral) = 0;
    // While `unsupported`: looks again for an adapter, one plugged in since
    // the central last looked.  state() tells the outcome at once; a change
    // reaches the delegate later, as every change does.  Does nothing where
    // the platform announces new adapters on its own.
    virtual void lookAgainForAdapter() { }

protected:
    // Called after every setDelegate(); an implementation reports its state
    // to a new delegate from here (later, never inside the call).
    virtual void delegateDidChange() { }

private:
    ZozavDelegateRef<ZozavCentralDelegate> m_delegate;
};
