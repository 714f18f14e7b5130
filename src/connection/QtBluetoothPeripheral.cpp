// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothPeripheral.h"

#include "Clock.h"
#include "ConnectionLogging.h"
#include "QtBluetoothBluez.h"
#include "QtBluetoothCentral.h"
#include "QtBluetoothConnectError.h"
#include "QtBluetoothIdentifier.h"
#include "ZozavGattUuid.h"
#include "ZozavWriteLength.h"

#include <QBluetoothUuid>
#include <QMetaObject>
#include <QTimer>

namespace {

// Sorts a controller error met while connecting. True means another attempt after
// connectRetryDelay; false ends the attempt with a failure report. An enum value not listed falls
// through to false.
bool isPassingConnectError(QLowEnergyController::Error error)
{
    switch (error) {
    case QLowEnergyController::UnknownError:
    case QLowEnergyController::UnknownRemoteDeviceError:
    case QLowEnergyController::NetworkError:
    case QLowEnergyController::ConnectionError:
    case QLowEnergyController::RemoteHostClosedError:
        return true;
    case QLowEnergyController::NoError:
    case QLowEnergyController::InvalidBluetoothAdapterError:
    case QLowEnergyController::AdvertisingError:
    case QLowEnergyController::AuthorizationError:
    case QLowEnergyController::MissingPermissionsError:
        return false;
    }
    return false;
}

// The error every delegate answer carries when asked for something while no link is connected.
const QString notConnectedText = QStringLiteral("The device is not connected");

} // namespace

// Both timers come from the injected clock. While a wait for service objects is running, each GATT
// service bluetoothd announces under this device's object path reads the objects again, so the
// wait can end before serviceObjectsTimeout.
QtBluetoothPeripheral::QtBluetoothPeripheral(
    const QBluetoothDeviceInfo &info, Clock &clock, QtBluetoothCentral *central)
    : m_info(info)
    , m_central(central)
    , m_retryTimer(clock.createTimer())
    , m_serviceWaitTimer(clock.createTimer())
{
    if (m_central) {
        QObject::connect(&m_central->bluez(), &QtBluetoothBluez::gattServiceAdded, this,
            [this](const QString &devicePath) {
                if (m_awaitingServiceObjects && m_central
                    && devicePath == m_central->bluez().devicePath(identifier()))
                    readServiceObjects();
            });
    }
}

// Cutting the controller's signals first keeps any it emits while being destroyed with this object
// from reaching handlers of a peripheral already half gone.
QtBluetoothPeripheral::~QtBluetoothPeripheral()
{
    // Controllers and services are children of this object and go with it.
    if (m_controller)
        QObject::disconnect(m_controller, nullptr, this, nullptr);
}

QString QtBluetoothPeripheral::identifier() const
{
    return QtBluetoothIdentifier::of(m_info);
}

std::optional<QString> QtBluetoothPeripheral::name() const
{
    if (auto own = QtBluetoothIdentifier::name(m_info))
        return own;
    if (m_controller) {
        QBluetoothDeviceInfo remote = m_info;
        remote.setName(m_controller->remoteName());
        return QtBluetoothIdentifier::name(remote);
    }
    return std::nullopt;
}

// A fresh advertisement without a name keeps the name already learned, so a later nameless report
// never erases it.
void QtBluetoothPeripheral::updateDeviceInfo(const QBluetoothDeviceInfo &info)
{
    const std::optional<QString> knownName = QtBluetoothIdentifier::name(m_info);
    m_info = info;
    if (!QtBluetoothIdentifier::name(m_info) && knownName)
        m_info.setName(*knownName);
}

// --- the link --------------------------------------------------------------

void QtBluetoothPeripheral::openLink()
{
    // Only a closed link opens. A call while connecting, waiting to retry or connected does
    // nothing.
    if (m_linkState != LinkState::closed)
        return;
    // A new generation makes every callback already posted, and every timer armed, for the
    // previous link return without effect.
    ++m_linkGeneration;
    m_linkError.reset();
    m_writesThisTurn = 0;
    m_bluezMtu = 0;
    setServices(std::nullopt); // a new link discovers them anew
    // With no powered-on central the failure is reported on the next turn, not inside this call.
    // Meanwhile the state is connecting, so a second openLink is ignored.
    if (!m_central || m_central->state() != ZozavCentralState::PoweredOn) {
        post([this] { failAttempt(QStringLiteral("Bluetooth is not available")); });
        m_linkState = LinkState::connecting;
        return;
    }
    startAttempt();
}

void QtBluetoothPeripheral::closeLink()
{
    // The generation bump drops queued connect, disconnect and discovery reports: after a close
    // the central hears nothing more of this link.
    ++m_linkGeneration;
    m_linkState = LinkState::closed;
    m_awaitingSighting = false;
    m_retryTimer->stop();
    // An open controller is disconnected. Failing that, a Connect still pending at bluetoothd is
    // cancelled by asking bluetoothd to disconnect the device.
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState)
        m_controller->disconnectFromDevice();
    else if (m_connectAsked && m_central)
        m_central->bluez().disconnectDevice(identifier()); // cancels bluetoothd's attempt
    m_connectAsked = false;
    dropController();
}

// Each attempt gets a new number, so the answer to an earlier Connect call, arriving late, is
// recognised and ignored in onConnectAnswered.
void QtBluetoothPeripheral::startAttempt()
{
    dropController();
    m_linkState = LinkState::connecting;
    if (!m_central)
        return;
    // bluetoothd is asked first: QtBluetooth folds its refusals into one
    // unknown error, and only the refusal tells whether to try again.
    const quint64 attempt = ++m_attempt;
    m_connectAsked = true;
    m_central->bluez().connectDevice(
        identifier(), this, [this, attempt](const QString &error, const QString &message) {
            onConnectAnswered(attempt, error, message);
        });
}

void QtBluetoothPeripheral::onConnectAnswered(quint64 attempt, const QString &error, const QString &message)
{
    // Stale answers are dropped: an older attempt, or a link closed or already waiting to retry in
    // the meantime.
    if (attempt != m_attempt || m_linkState != LinkState::connecting)
        return;
    m_connectAsked = false;
    using Kind = QtBluetoothConnectError::Kind;
    const Kind kind = QtBluetoothConnectError::classify(error, message);
    if (kind != Kind::none)
        qCDebug(lcConnection) << "connect refused:" << error << message << "for" << identifier();
    switch (kind) {
    case Kind::none:
        // bluetoothd holds the link now, so QtBluetooth's controller is created to use it.
        startController();
        return;
    case Kind::unknownDevice:
        // The retry timer and a sighting race: deviceSighted starts the next attempt at once if
        // the discovery sees the device first.
        m_awaitingSighting = true;
        scheduleRetry();
        return;
    case Kind::passing:
        scheduleRetry();
        return;
    case Kind::lasting:
        failAttempt(QtBluetoothConnectError::describe(error, message));
        return;
    }
}

// Runs only once bluetoothd has accepted the Connect. The copied info is marked LE-only, and the
// controller is a child of this object. Both disconnected and a move to UnconnectedState lead to
// onControllerGone; its state check makes the second call do nothing.
void QtBluetoothPeripheral::startController()
{
    QBluetoothDeviceInfo info = m_info;
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    QLowEnergyController *controller = QLowEnergyController::createCentral(info, this);
    m_controller = controller;
    QObject::connect(
        controller, &QLowEnergyController::connected, this, &QtBluetoothPeripheral::onControllerConnected);
    QObject::connect(
        controller, &QLowEnergyController::errorOccurred, this, &QtBluetoothPeripheral::onControllerError);
    QObject::connect(
        controller, &QLowEnergyController::disconnected, this, &QtBluetoothPeripheral::onControllerGone);
    QObject::connect(controller, &QLowEnergyController::stateChanged, this,
        [this](QLowEnergyController::ControllerState state) {
            if (state == QLowEnergyController::UnconnectedState)
                onControllerGone();
        });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, this,
        &QtBluetoothPeripheral::onServiceDiscoveryFinished);
    qCDebug(lcConnection) << "connecting to" << identifier();
    controller->connectToDevice();
}

void QtBluetoothPeripheral::onControllerConnected()
{
    // A connect signal after a close, a failure or a retry is ignored.
    if (m_linkState != LinkState::connecting)
        return;
    m_linkState = LinkState::connected;
    m_awaitingSighting = false;
    // The central is told at once, so a discovery kept running only for this waiting link can
    // stop. The connect report goes out next turn and is dropped if the link was closed meanwhile.
    if (m_central)
        m_central->updateDiscovery();
    post([this] {
        if (m_central)
            m_central->peripheralDidConnect(*this);
    });
}

// While connecting, an error either fails the attempt or schedules a retry. On a connected link,
// only the text is kept for the disconnect report that follows. In the closed or waiting states
// nothing is done.
void QtBluetoothPeripheral::onControllerError(QLowEnergyController::Error error)
{
    const QString text = m_controller ? m_controller->errorString() : QString();
    qCDebug(lcConnection) << "link error" << error << text << "for" << identifier();
    switch (m_linkState) {
    case LinkState::connecting:
        if (!isPassingConnectError(error)) {
            const QString reason = text.isEmpty() ? QStringLiteral("Connection failed") : text;
            post([this, reason] { failAttempt(reason); });
            // Closing now makes later signals from the dying controller fall into the ignored
            // states. If openLink runs before the posted failure, its generation bump drops that
            // failure.
            m_linkState = LinkState::closed; // the central hears it on the next turn
            m_awaitingSighting = false;
            m_retryTimer->stop();
            dropController();
            return;
        }
        // The device is unknown to the stack, so it must also be sighted again, as with
        // bluetoothd's unknownDevice answer.
        if (error == QLowEnergyController::UnknownRemoteDeviceError)
            m_awaitingSighting = true;
        scheduleRetry();
        return;
    case LinkState::connected:
        m_linkError = text.isEmpty() ? QStringLiteral("The connection was lost") : text;
        // A service discovery cut short by the error will not finish, so its request is answered
        // here with the error before the disconnect report arrives.
        if (m_controller && m_controller->state() == QLowEnergyController::DiscoveringState) {
            // A discovery that ends in an error: answer it, the disconnect
            // report follows.
            post([this, text] {
                setServices(std::nullopt);
                notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                    d.peripheralDidDiscoverServices(p, text);
                });
            });
        }
        return;
    case LinkState::closed:
    case LinkState::waitingToRetry:
        return;
    }
}

void QtBluetoothPeripheral::onControllerGone()
{
    switch (m_linkState) {
    case LinkState::connecting:
        // Given up without an error: try again, as for a passing error.
        scheduleRetry();
        return;
    case LinkState::connected: {
        // Closing at once turns the second of the two "gone" signals into a no-op. The stored
        // error, or none for a clean end, goes with the report on the next turn.
        m_linkState = LinkState::closed;
        const std::optional<QString> error = m_linkError;
        dropController();
        post([this, error] {
            m_linkState = LinkState::closed;
            if (m_central)
                m_central->peripheralDidDisconnect(*this, error);
        });
        return;
    }
    case LinkState::closed:
    case LinkState::waitingToRetry:
        return;
    }
}

// Unlike the posted paths, this reports to the central at once, in the caller's turn.
void QtBluetoothPeripheral::failAttempt(const QString &error)
{
    m_linkState = LinkState::closed;
    m_retryTimer->stop();
    dropController();
    if (m_central)
        m_central->peripheralDidFailToConnect(*this, error);
}

// The discovery is updated so it can run while this link waits. The timer keeps the generation, so
// closing or reopening the link meanwhile, or leaving the waiting state, makes it do nothing when
// it fires.
void QtBluetoothPeripheral::scheduleRetry()
{
    m_linkState = LinkState::waitingToRetry;
    dropController();
    if (m_central)
        m_central->updateDiscovery();
    const quint64 generation = m_linkGeneration;
    m_retryTimer->start(connectRetryDelay, false, [this, generation] {
        if (generation == m_linkGeneration && m_linkState == LinkState::waitingToRetry)
            startAttempt();
    });
}

void QtBluetoothPeripheral::deviceSighted()
{
    // This acts only when the last refusal said the device was unknown and the link is still
    // waiting. Then the pending retry is dropped for an immediate attempt.
    if (!m_awaitingSighting || m_linkState != LinkState::waitingToRetry)
        return;
    m_awaitingSighting = false;
    m_retryTimer->stop();
    startAttempt();
}

void QtBluetoothPeripheral::dropController()
{
    // Every service wrapper is retired and forgotten, so references handed out earlier no longer
    // find a service through serviceFor.
    m_awaitingServiceObjects = false;
    m_serviceWaitTimer->stop();
    for (const QPointer<QtBluetoothService> &service : std::as_const(m_gattServices)) {
        if (service)
            service->retire();
    }
    m_gattServices.clear();
    m_writesThisTurn = 0;
    if (!m_controller)
        return;
    QObject::disconnect(m_controller, nullptr, this, nullptr);
    // Possibly inside one of its own signals: let it finish first.
    m_controller->deleteLater();
    m_controller = nullptr;
}

// Queues the action for the next turn and drops it if the link generation changed first. The
// locked weak pointer keeps a shared-owned peripheral alive while the action runs, even if the
// action makes the central let go of it.
void QtBluetoothPeripheral::post(std::function<void()> action)
{
    const quint64 generation = m_linkGeneration;
    const std::weak_ptr<ZozavPeripheral> weakSelf = weak_from_this();
    QMetaObject::invokeMethod(
        this,
        [this, generation, weakSelf, action = std::move(action)] {
            const std::shared_ptr<ZozavPeripheral> self = weakSelf.lock();
            if (generation != m_linkGeneration)
                return;
            action();
        },
        Qt::QueuedConnection);
}

void QtBluetoothPeripheral::postToDelegate(
    std::function<void(ZozavPeripheralDelegate &, ZozavPeripheral &)> call)
{
    post([this, call = std::move(call)] { notifyDelegate(call); });
}

// --- services ---------------------------------------------------------------

void QtBluetoothPeripheral::discoverServices(const QStringList &serviceUuids)
{
    // The filter is kept for onServiceDiscoveryFinished, also when the answer comes from a
    // discovery already under way or done.
    m_serviceFilter = serviceUuids;
    if (!m_controller || m_linkState != LinkState::connected) {
        postToDelegate([](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidDiscoverServices(p, notConnectedText);
        });
        return;
    }
    switch (m_controller->state()) {
    case QLowEnergyController::ConnectedState:
        // Connected but not discovered: bluetoothd's service objects are awaited first, then
        // QtBluetooth's discovery starts from serviceObjectsSettled.
        awaitServiceObjects();
        return;
    case QLowEnergyController::DiscoveredState:
        // QtBluetooth discovers once per connection: answer from what it found.
        post([this] { onServiceDiscoveryFinished(); });
        return;
    default:
        return; // under way: its end answers this request too
    }
}

// Runs at most one wait per link. It ends when bluetoothd shows services, or when
// serviceObjectsTimeout passes, and the discovery starts either way.
void QtBluetoothPeripheral::awaitServiceObjects()
{
    if (m_awaitingServiceObjects)
        return; // under way: its end answers this request too
    m_awaitingServiceObjects = true;
    const quint64 generation = m_linkGeneration;
    m_serviceWaitTimer->start(serviceObjectsTimeout, false, [this, generation] {
        if (generation != m_linkGeneration || !m_awaitingServiceObjects)
            return;
        qCDebug(lcConnection) << "no service objects in time for" << identifier();
        serviceObjectsSettled();
    });
    readServiceObjects();
}

void QtBluetoothPeripheral::readServiceObjects()
{
    if (!m_central)
        return;
    const quint64 generation = m_linkGeneration;
    const QString path = m_central->bluez().devicePath(identifier());
    // The answer is ignored if the link changed or the wait already ended. A positive MTU is kept
    // for maximumWriteValueLength even when no services are shown yet.
    m_central->bluez().readGatt(path, this, [this, generation](const QtBluetoothBluez::Gatt &gatt) {
        if (generation != m_linkGeneration || !m_awaitingServiceObjects)
            return;
        if (gatt.mtu > 0)
            m_bluezMtu = gatt.mtu;
        // Otherwise the next service object announced, or the time limit,
        // ends the wait.
        if (gatt.hasServices)
            serviceObjectsSettled();
    });
}

void QtBluetoothPeripheral::serviceObjectsSettled()
{
    m_awaitingServiceObjects = false;
    m_serviceWaitTimer->stop();
    // The discovery starts only if the link is still up and QtBluetooth has not begun or finished
    // one.
    if (m_controller && m_linkState == LinkState::connected
        && m_controller->state() == QLowEnergyController::ConnectedState)
        m_controller->discoverServices();
}

void QtBluetoothPeripheral::onServiceDiscoveryFinished()
{
    // Builds the service list from the controller, applying the stored filter; an empty filter
    // takes every service. A wrapper already made for a UUID is reused, so a repeated discovery
    // hands out the same references. A UUID the controller cannot make an object for is skipped.
    // The list is stored and reported on the next turn.
    if (!m_controller || m_linkState != LinkState::connected)
        return;
    QList<ZozavGattServiceRef> services;
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        const QString text = ZozavGattUuid::text(uuid);
        if (!m_serviceFilter.isEmpty() && !m_serviceFilter.contains(text))
            continue;
        QtBluetoothService *found = nullptr;
        for (const QPointer<QtBluetoothService> &service : std::as_const(m_gattServices)) {
            if (service && service->ref()->uuid() == text)
                found = service;
        }
        if (!found) {
            QLowEnergyService *service = m_controller->createServiceObject(uuid);
            if (!service)
                continue;
            found = new QtBluetoothService(service, serviceReports(), this);
            m_gattServices.append(found);
        }
        services.append(found->ref());
    }
    post([this, services] {
        setServices(services);
        notifyDelegate([](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidDiscoverServices(p, std::nullopt);
        });
    });
}

QStringList QtBluetoothPeripheral::discoveredServiceUuids() const
{
    QStringList uuids;
    // Empty unless connected with a discovered service list.
    if (isConnected() && services()) {
        for (const ZozavGattServiceRef &service : *services())
            uuids.append(service->uuid());
    }
    return uuids;
}

// No service is found unless connected; the callers then answer the delegate with
// notConnectedText.
QtBluetoothService *QtBluetoothPeripheral::serviceFor(const ZozavGattServiceRef &service) const
{
    if (m_linkState != LinkState::connected)
        return nullptr;
    for (const QPointer<QtBluetoothService> &candidate : m_gattServices) {
        if (candidate && candidate->ref() == service)
            return candidate;
    }
    return nullptr;
}

QtBluetoothService *QtBluetoothPeripheral::serviceFor(const ZozavGattCharacteristicRef &characteristic) const
{
    if (m_linkState != LinkState::connected)
        return nullptr;
    for (const QPointer<QtBluetoothService> &candidate : m_gattServices) {
        if (candidate && candidate->holds(characteristic))
            return candidate;
    }
    return nullptr;
}

// Every report is posted, so the stored characteristics, notify flag or value change on the next
// turn just before the delegate hears. Reports from an old link are dropped with its generation.
QtBluetoothService::Reports QtBluetoothPeripheral::serviceReports()
{
    QtBluetoothService::Reports reports;
    reports.characteristicsDiscovered
        = [this](const ZozavGattServiceRef &service, std::optional<QList<ZozavGattCharacteristicRef>> list,
              std::optional<QString> error) {
              post([this, service, list, error] {
                  service->setCharacteristics(list);
                  notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                      d.peripheralDidDiscoverCharacteristics(p, service, error);
                  });
              });
          };
    reports.notificationStateUpdated = [this](const ZozavGattCharacteristicRef &characteristic,
                                           std::optional<bool> notifying, std::optional<QString> error) {
        post([this, characteristic, notifying, error] {
            // No flag comes with a failed request, so the old notifying state stays.
            if (notifying)
                characteristic->setNotifying(*notifying);
            notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                d.peripheralDidUpdateNotificationState(p, characteristic, error);
            });
        });
    };
    reports.valueUpdated = [this](const ZozavGattCharacteristicRef &characteristic,
                               std::optional<QByteArray> value, std::optional<QString> error) {
        post([this, characteristic, value, error] {
            if (value)
                characteristic->setValue(*value);
            notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                d.peripheralDidUpdateValue(p, characteristic, error);
            });
        });
    };
    reports.writeRefused = [this](const ZozavGattCharacteristicRef &characteristic, const QString &error) {
        postToDelegate([characteristic, error](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidFailToWriteWithoutResponse(p, characteristic, error);
        });
    };
    return reports;
}

// --- characteristics, notifications and reads ------------------------------------

void QtBluetoothPeripheral::discoverCharacteristics(
    const QStringList &characteristicUuids, const ZozavGattServiceRef &service)
{
    if (QtBluetoothService *target = serviceFor(service)) {
        target->discoverCharacteristics(characteristicUuids);
        return;
    }
    postToDelegate([service](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
        d.peripheralDidDiscoverCharacteristics(p, service, notConnectedText);
    });
}

void QtBluetoothPeripheral::setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic)
{
    if (QtBluetoothService *target = serviceFor(characteristic)) {
        target->setNotifyValue(enabled, characteristic);
        return;
    }
    postToDelegate([characteristic](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
        d.peripheralDidUpdateNotificationState(p, characteristic, notConnectedText);
    });
}

void QtBluetoothPeripheral::readValue(const ZozavGattCharacteristicRef &characteristic)
{
    if (QtBluetoothService *target = serviceFor(characteristic)) {
        target->readValue(characteristic);
        return;
    }
    postToDelegate([characteristic](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
        d.peripheralDidUpdateValue(p, characteristic, notConnectedText);
    });
}

// --- writes ------------------------------------------------------------------------

int QtBluetoothPeripheral::maximumWriteValueLength(ZozavWriteType type) const
{
    // Writes with a response allow the full attribute length. Without a response, the length
    // follows the controller's MTU when it knows one, else the MTU read from bluetoothd. The
    // length is -1 when no link is connected.
    if (type == ZozavWriteType::withResponse)
        return ZozavWriteLength::maximumAttributeLength;
    if (!m_controller || m_linkState != LinkState::connected)
        return ZozavWriteLength::withoutResponse(-1);
    // QtBluetooth's D-Bus backend leaves the MTU unknown: bluetoothd tells it.
    const int mtu = m_controller->mtu();
    return ZozavWriteLength::withoutResponse(mtu > 0 ? mtu : m_bluezMtu);
}

// QtBluetooth queues writes itself and reports neither their completion
// nor any back-pressure for writes without response, and it has no
// ready-to-send signal.  The nearest sound behaviour: accept a burst of
// writes, then refuse until the next turn of the event loop, when the
// platform has had the chance to pass them on, and report ready-to-send
// then.  Writers stay paced by the event loop and never stall.
bool QtBluetoothPeripheral::canSendWriteWithoutResponse() const
{
    // False once writeBurst writes went out this turn; the count is reset on the next turn.
    return m_linkState == LinkState::connected && m_controller && m_writesThisTurn < writeBurst;
}

void QtBluetoothPeripheral::writeValue(
    const QByteArray &data, const ZozavGattCharacteristicRef &characteristic, ZozavWriteType type)
{
    QtBluetoothService *target = serviceFor(characteristic);
    if (!target) {
        qCDebug(lcConnection) << "write dropped: not connected";
        return;
    }
    if (type == ZozavWriteType::withResponse) {
        target->write(characteristic, data, QLowEnergyService::WriteWithResponse);
        return;
    }
    // The first unanswered write of a turn arms a zero-delay timer for the next turn. It resets
    // the count and tells the delegate it is ready to send only if the burst limit had been
    // reached, so writers that were refused hear once, and others do not.
    if (m_writesThisTurn == 0) {
        const quint64 generation = m_linkGeneration;
        const std::weak_ptr<ZozavPeripheral> weakSelf = weak_from_this();
        QTimer::singleShot(0, this, [this, generation, weakSelf] {
            const std::shared_ptr<ZozavPeripheral> self = weakSelf.lock();
            const bool wasRefusing = m_writesThisTurn >= writeBurst;
            if (generation != m_linkGeneration)
                return;
            m_writesThisTurn = 0;
            if (wasRefusing && canSendWriteWithoutResponse()) {
                notifyDelegate([](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                    d.peripheralIsReadyToSendWriteWithoutResponse(p);
                });
            }
        });
    }
    ++m_writesThisTurn;
    target->write(characteristic, data, QLowEnergyService::WriteWithoutResponse);
}
