#include "QtBluetoothPeripheral.h"

#include "Clock.h"
#include "QtBluetoothCentral.h"
#include "QtBluetoothIdentifier.h"
#include "QtBluetoothLogging.h"
#include "ZozavGattUuid.h"
#include "ZozavWriteLength.h"

#include <QBluetoothUuid>
#include <QMetaObject>
#include <QTimer>

namespace {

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

QString serviceErrorText(QLowEnergyService::ServiceError error)
{
    switch (error) {
    case QLowEnergyService::CharacteristicReadError:
        return QStringLiteral("Reading the characteristic failed");
    case QLowEnergyService::DescriptorWriteError:
        return QStringLiteral("Changing the notification setting failed");
    case QLowEnergyService::CharacteristicWriteError:
        return QStringLiteral("Writing the characteristic failed");
    case QLowEnergyService::DescriptorReadError:
        return QStringLiteral("Reading the descriptor failed");
    case QLowEnergyService::OperationError:
        return QStringLiteral("The operation is not possible now");
    case QLowEnergyService::NoError:
    case QLowEnergyService::UnknownError:
        break;
    }
    return QStringLiteral("Unknown error");
}

const QString notConnectedText = QStringLiteral("The device is not connected");

} // namespace

QtBluetoothPeripheral::QtBluetoothPeripheral(const QBluetoothDeviceInfo &info, Clock &clock,
                                             QtBluetoothCentral *central)
    : m_info(info)
    , m_clock(clock)
    , m_central(central)
    , m_retryTimer(clock.createTimer())
{
}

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
    if (m_linkState != LinkState::closed)
        return;
    ++m_linkGeneration;
    m_linkError.reset();
    m_writesThisTurn = 0;
    if (!m_central || m_central->state() != ZozavCentralState::poweredOn) {
        post([this] { failAttempt(QStringLiteral("Bluetooth is not available")); });
        m_linkState = LinkState::connecting;
        return;
    }
    startAttempt();
}

void QtBluetoothPeripheral::closeLink()
{
    ++m_linkGeneration;
    m_linkState = LinkState::closed;
    m_awaitingSighting = false;
    m_retryTimer->stop();
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState)
        m_controller->disconnectFromDevice();
    dropController();
}

void QtBluetoothPeripheral::startAttempt()
{
    dropController();
    m_linkState = LinkState::connecting;
    QBluetoothDeviceInfo info = m_info;
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    QLowEnergyController *controller = QLowEnergyController::createCentral(info, this);
    m_controller = controller;
    QObject::connect(controller, &QLowEnergyController::connected, this,
                     &QtBluetoothPeripheral::onControllerConnected);
    QObject::connect(controller, &QLowEnergyController::errorOccurred, this,
                     &QtBluetoothPeripheral::onControllerError);
    QObject::connect(controller, &QLowEnergyController::disconnected, this,
                     &QtBluetoothPeripheral::onControllerGone);
    QObject::connect(controller, &QLowEnergyController::stateChanged, this,
                     [this](QLowEnergyController::ControllerState state) {
                         if (state == QLowEnergyController::UnconnectedState)
                             onControllerGone();
                     });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, this,
                     &QtBluetoothPeripheral::onServiceDiscoveryFinished);
    qCDebug(lcBluetooth) << "connecting to" << identifier();
    controller->connectToDevice();
}

void QtBluetoothPeripheral::onControllerConnected()
{
    if (m_linkState != LinkState::connecting)
        return;
    m_linkState = LinkState::connected;
    m_awaitingSighting = false;
    if (m_central)
        m_central->updateDiscovery();
    post([this] {
        if (m_central)
            m_central->peripheralDidConnect(*this);
    });
}

void QtBluetoothPeripheral::onControllerError(QLowEnergyController::Error error)
{
    const QString text = m_controller ? m_controller->errorString() : QString();
    qCDebug(lcBluetooth) << "link error" << error << text << "for" << identifier();
    switch (m_linkState) {
    case LinkState::connecting:
        if (!isPassingConnectError(error)) {
            const QString reason = text.isEmpty() ? QStringLiteral("Connection failed") : text;
            post([this, reason] { failAttempt(reason); });
            m_linkState = LinkState::closed; // the central hears it on the next turn
            m_awaitingSighting = false;
            m_retryTimer->stop();
            dropController();
            return;
        }
        if (error == QLowEnergyController::UnknownRemoteDeviceError)
            m_awaitingSighting = true;
        scheduleRetry();
        return;
    case LinkState::connected:
        m_linkError = text.isEmpty() ? QStringLiteral("The connection was lost") : text;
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

void QtBluetoothPeripheral::failAttempt(const QString &error)
{
    m_linkState = LinkState::closed;
    m_retryTimer->stop();
    dropController();
    if (m_central)
        m_central->peripheralDidFailToConnect(*this, error);
}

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
    if (!m_awaitingSighting || m_linkState != LinkState::waitingToRetry)
        return;
    m_awaitingSighting = false;
    m_retryTimer->stop();
    startAttempt();
}

void QtBluetoothPeripheral::dropController()
{
    for (const auto &link : m_serviceLinks) {
        if (link->service) {
            QObject::disconnect(link->service, nullptr, this, nullptr);
            link->service->deleteLater();
        }
    }
    m_serviceLinks.clear();
    setServices(std::nullopt);
    m_writesThisTurn = 0;
    if (!m_controller)
        return;
    QObject::disconnect(m_controller, nullptr, this, nullptr);
    // Possibly inside one of its own signals: let it finish first.
    m_controller->deleteLater();
    m_controller = nullptr;
}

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
    m_serviceFilter = serviceUuids;
    if (!m_controller || m_linkState != LinkState::connected) {
        postToDelegate([](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidDiscoverServices(p, notConnectedText);
        });
        return;
    }
    switch (m_controller->state()) {
    case QLowEnergyController::ConnectedState:
        m_controller->discoverServices();
        return;
    case QLowEnergyController::DiscoveredState:
        // QtBluetooth discovers once per connection: answer from what it found.
        post([this] { onServiceDiscoveryFinished(); });
        return;
    default:
        return; // under way: its end answers this request too
    }
}

void QtBluetoothPeripheral::onServiceDiscoveryFinished()
{
    if (!m_controller || m_linkState != LinkState::connected)
        return;
    QList<ZozavGattServiceRef> services;
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        const QString text = ZozavGattUuid::text(uuid);
        if (!m_serviceFilter.isEmpty() && !m_serviceFilter.contains(text))
            continue;
        ServiceLink *existing = nullptr;
        for (const auto &link : m_serviceLinks) {
            if (link->ref->uuid() == text)
                existing = link.get();
        }
        if (!existing) {
            auto link = std::make_unique<ServiceLink>();
            link->ref = std::make_shared<ZozavGattService>(text);
            link->service = m_controller->createServiceObject(uuid, this);
            if (!link->service)
                continue;
            connectService(*link);
            existing = link.get();
            m_serviceLinks.push_back(std::move(link));
        }
        services.append(existing->ref);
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
    if (isConnected() && services()) {
        for (const ZozavGattServiceRef &service : *services())
            uuids.append(service->uuid());
    }
    return uuids;
}

void QtBluetoothPeripheral::connectService(ServiceLink &link)
{
    QLowEnergyService *service = link.service;
    QObject::connect(service, &QLowEnergyService::stateChanged, this,
                     [this, service](QLowEnergyService::ServiceState state) {
                         onServiceStateChanged(service, state);
                     });
    QObject::connect(service, &QLowEnergyService::errorOccurred, this,
                     [this, service](QLowEnergyService::ServiceError error) {
                         onServiceError(service, error);
                     });
    QObject::connect(service, &QLowEnergyService::descriptorWritten, this,
                     [this, service](const QLowEnergyDescriptor &descriptor, const QByteArray &value) {
                         onDescriptorWritten(service, descriptor, value);
                     });
    QObject::connect(service, &QLowEnergyService::characteristicChanged, this,
                     [this, service](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                         onCharacteristicValue(service, c, value, false);
                     });
    QObject::connect(service, &QLowEnergyService::characteristicRead, this,
                     [this, service](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                         onCharacteristicValue(service, c, value, true);
                     });
}

QtBluetoothPeripheral::ServiceLink *QtBluetoothPeripheral::linkFor(const ZozavGattServiceRef &service)
{
    for (const auto &link : m_serviceLinks) {
        if (link->ref == service)
            return link.get();
    }
    return nullptr;
}

QtBluetoothPeripheral::ServiceLink *QtBluetoothPeripheral::linkFor(const QLowEnergyService *service)
{
    for (const auto &link : m_serviceLinks) {
        if (link->service == service)
            return link.get();
    }
    return nullptr;
}

std::pair<QtBluetoothPeripheral::ServiceLink *, QtBluetoothPeripheral::CharacteristicLink *>
QtBluetoothPeripheral::linkFor(const ZozavGattCharacteristicRef &characteristic)
{
    for (const auto &link : m_serviceLinks) {
        for (CharacteristicLink &c : link->characteristics) {
            if (c.ref == characteristic)
                return {link.get(), &c};
        }
    }
    return {nullptr, nullptr};
}

// --- characteristics ----------------------------------------------------------

void QtBluetoothPeripheral::discoverCharacteristics(const QStringList &characteristicUuids,
                                                    const ZozavGattServiceRef &service)
{
    ServiceLink *link = linkFor(service);
    if (!link || !link->service || m_linkState != LinkState::connected) {
        postToDelegate([service](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidDiscoverCharacteristics(p, service, notConnectedText);
        });
        return;
    }
    link->pendingFilter = characteristicUuids;
    link->discoveryReported = false;
    switch (link->service->state()) {
    case QLowEnergyService::RemoteService:
        link->service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
        return;
    case QLowEnergyService::RemoteServiceDiscovered:
        reportCharacteristics(*link, std::nullopt);
        return;
    case QLowEnergyService::RemoteServiceDiscovering:
        return; // its end answers this request too
    case QLowEnergyService::InvalidService:
    case QLowEnergyService::LocalService:
        break;
    }
    reportCharacteristics(*link, notConnectedText);
}

void QtBluetoothPeripheral::onServiceStateChanged(QLowEnergyService *service,
                                                  QLowEnergyService::ServiceState state)
{
    ServiceLink *link = linkFor(service);
    if (!link || link->discoveryReported)
        return;
    if (state == QLowEnergyService::RemoteServiceDiscovered)
        reportCharacteristics(*link, std::nullopt);
    else if (state == QLowEnergyService::InvalidService)
        reportCharacteristics(*link, notConnectedText);
}

void QtBluetoothPeripheral::reportCharacteristics(ServiceLink &link, const std::optional<QString> &error)
{
    link.discoveryReported = true;
    std::optional<QList<ZozavGattCharacteristicRef>> result;
    if (!error && link.service) {
        QList<CharacteristicLink> known = link.characteristics;
        link.characteristics.clear();
        result.emplace();
        for (const QLowEnergyCharacteristic &c : link.service->characteristics()) {
            const QString uuid = ZozavGattUuid::text(c.uuid());
            if (!link.pendingFilter.isEmpty() && !link.pendingFilter.contains(uuid))
                continue;
            ZozavGattCharacteristicRef ref;
            for (const CharacteristicLink &old : known) {
                if (old.characteristic == c)
                    ref = old.ref;
            }
            if (!ref) {
                // Property bits are those of the Bluetooth specification in both.
                const auto properties = ZozavGattCharacteristic::Properties::fromInt(
                    static_cast<unsigned>(c.properties().toInt()) & 0x3Fu);
                ref = std::make_shared<ZozavGattCharacteristic>(uuid, properties, link.ref);
            }
            link.characteristics.append({ref, c});
            result->append(ref);
        }
    }
    const ZozavGattServiceRef service = link.ref;
    post([this, service, result, error] {
        service->setCharacteristics(result);
        notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidDiscoverCharacteristics(p, service, error);
        });
    });
}

// --- notifications and reads ---------------------------------------------------

void QtBluetoothPeripheral::setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic)
{
    auto [link, c] = linkFor(characteristic);
    if (!link || !link->service || m_linkState != LinkState::connected) {
        postToDelegate([characteristic](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidUpdateNotificationState(p, characteristic, notConnectedText);
        });
        return;
    }
    // Notifications are switched through the client configuration
    // descriptor: 01 00 notifies, 02 00 indicates, 00 00 stops.
    const QLowEnergyDescriptor configuration = c->characteristic.clientCharacteristicConfiguration();
    if (!configuration.isValid()) {
        postToDelegate([characteristic](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidUpdateNotificationState(
                p, characteristic, QStringLiteral("The characteristic does not support notifications"));
        });
        return;
    }
    QByteArray value = QByteArray::fromHex("0000");
    if (enabled) {
        const bool indicateOnly = !(c->characteristic.properties() & QLowEnergyCharacteristic::Notify)
            && (c->characteristic.properties() & QLowEnergyCharacteristic::Indicate);
        value = QByteArray::fromHex(indicateOnly ? "0200" : "0100");
    }
    link->pendingNotifyWrites.append(characteristic);
    link->service->writeDescriptor(configuration, value);
}

void QtBluetoothPeripheral::onDescriptorWritten(QLowEnergyService *service,
                                                const QLowEnergyDescriptor &descriptor,
                                                const QByteArray &value)
{
    ServiceLink *link = linkFor(service);
    if (!link || descriptor.uuid() != QBluetoothUuid(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration))
        return;
    for (const CharacteristicLink &c : link->characteristics) {
        if (c.characteristic.clientCharacteristicConfiguration() != descriptor)
            continue;
        link->pendingNotifyWrites.removeOne(c.ref);
        const bool notifying = value.count('\0') != value.size();
        const ZozavGattCharacteristicRef ref = c.ref;
        post([this, ref, notifying] {
            ref->setNotifying(notifying);
            notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                d.peripheralDidUpdateNotificationState(p, ref, std::nullopt);
            });
        });
        return;
    }
}

void QtBluetoothPeripheral::readValue(const ZozavGattCharacteristicRef &characteristic)
{
    auto [link, c] = linkFor(characteristic);
    if (!link || !link->service || m_linkState != LinkState::connected) {
        postToDelegate([characteristic](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidUpdateValue(p, characteristic, notConnectedText);
        });
        return;
    }
    link->pendingReads.append(characteristic);
    link->service->readCharacteristic(c->characteristic);
}

void QtBluetoothPeripheral::onCharacteristicValue(QLowEnergyService *service,
                                                  const QLowEnergyCharacteristic &characteristic,
                                                  const QByteArray &value, bool isRead)
{
    ServiceLink *link = linkFor(service);
    if (!link)
        return;
    for (const CharacteristicLink &c : link->characteristics) {
        if (c.characteristic != characteristic)
            continue;
        if (isRead)
            link->pendingReads.removeOne(c.ref);
        const ZozavGattCharacteristicRef ref = c.ref;
        post([this, ref, value] {
            ref->setValue(value);
            notifyDelegate([&](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
                d.peripheralDidUpdateValue(p, ref, std::nullopt);
            });
        });
        return;
    }
}

void QtBluetoothPeripheral::onServiceError(QLowEnergyService *service, QLowEnergyService::ServiceError error)
{
    ServiceLink *link = linkFor(service);
    if (!link)
        return;
    const QString text = serviceErrorText(error);
    qCDebug(lcBluetooth) << "service" << link->ref->uuid() << "error" << error;
    // QtBluetooth does not say which request failed; requests of one kind
    // are answered in order, so it is the oldest one waiting.
    const bool notifyFailed = error == QLowEnergyService::DescriptorWriteError
        || (error == QLowEnergyService::OperationError && !link->pendingNotifyWrites.isEmpty());
    const bool readFailed = error == QLowEnergyService::CharacteristicReadError
        || (error == QLowEnergyService::OperationError && !notifyFailed);
    if (notifyFailed && !link->pendingNotifyWrites.isEmpty()) {
        const ZozavGattCharacteristicRef ref = link->pendingNotifyWrites.takeFirst();
        postToDelegate([ref, text](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidUpdateNotificationState(p, ref, text);
        });
    } else if (readFailed && !link->pendingReads.isEmpty()) {
        const ZozavGattCharacteristicRef ref = link->pendingReads.takeFirst();
        postToDelegate([ref, text](ZozavPeripheralDelegate &d, ZozavPeripheral &p) {
            d.peripheralDidUpdateValue(p, ref, text);
        });
    } else if (!link->discoveryReported
               && link->service->state() != QLowEnergyService::RemoteServiceDiscovering) {
        reportCharacteristics(*link, text);
    }
}

// --- writes ------------------------------------------------------------------------

int QtBluetoothPeripheral::maximumWriteValueLength(ZozavWriteType type) const
{
    if (type == ZozavWriteType::withResponse)
        return ZozavWriteLength::maximumAttributeLength;
    const bool linked = m_controller && m_linkState == LinkState::connected;
    return ZozavWriteLength::withoutResponse(linked ? m_controller->mtu() : -1);
}

// QtBluetooth queues writes itself and reports neither their completion
// nor any back-pressure for writes without response, and it has no
// ready-to-send signal.  The nearest sound behaviour: accept a burst of
// writes, then refuse until the next turn of the event loop, when the
// platform has had the chance to pass them on, and report ready-to-send
// then.  Writers stay paced by the event loop and never stall.
bool QtBluetoothPeripheral::canSendWriteWithoutResponse() const
{
    return m_linkState == LinkState::connected && m_controller && m_writesThisTurn < writeBurst;
}

void QtBluetoothPeripheral::writeValue(const QByteArray &data,
                                       const ZozavGattCharacteristicRef &characteristic,
                                       ZozavWriteType type)
{
    auto [link, c] = linkFor(characteristic);
    if (!link || !link->service || m_linkState != LinkState::connected) {
        qCDebug(lcBluetooth) << "write dropped: not connected";
        return;
    }
    if (type == ZozavWriteType::withResponse) {
        link->service->writeCharacteristic(c->characteristic, data, QLowEnergyService::WriteWithResponse);
        return;
    }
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
    link->service->writeCharacteristic(c->characteristic, data, QLowEnergyService::WriteWithoutResponse);
}
