// Scanning, connecting, disconnecting, the link reset and reconnection to
// the remembered amp: the central's side of the manager.

#include "BLELogFields.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavParamSender.h"
#include "ZozavSavedAmpStore.h"

namespace {

// The service UUID as a string, used to ask the central for peripherals already linked by the
// system that offer this service (in startScanning and attemptAutoReconnect).
const QString zozavService = QString::fromLatin1(ZozavBLEManager::zozavServiceUuid);

// Two identifiers match if they are equal as given, or if both normalize to the same non-empty
// form; an identifier that normalizes to empty matches only its exact equal.
bool sameIdentifier(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString normalizedA = ZozavSavedAmpStore::normalizedIdentifier(a);
    return !normalizedA.isEmpty() && normalizedA == ZozavSavedAmpStore::normalizedIdentifier(b);
}

// Leading and trailing spaces and tabs removed; line breaks stay.
QString trimmedName(const QString &name)
{
    // A tab, or any character in the Unicode space-separator category (so a no-break space counts
    // too); newlines are control characters and so are not blank.
    const auto isBlank = [](QChar c) {
        return c == QLatin1Char('\t') || (c.isSpace() && c.category() == QChar::Separator_Space);
    };
    // Two indices close in from both ends, with no copy until the end: "\t Zozav X \n" keeps
    // "Zozav X \n", because the trailing newline stops the backward scan.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlank(name.at(begin)))
        ++begin;
    while (end > begin && isBlank(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

} // namespace

// The same object, or another object with the same identifier, counts as the held peripheral; with
// nothing held the answer is false.
bool ZozavBLEManager::isConnectedPeripheral(const ZozavPeripheral &peripheral) const
{
    return m_connectedPeripheral
        && (m_connectedPeripheral.get() == &peripheral
            || m_connectedPeripheral->identifier() == peripheral.identifier());
}

// A null reference is never the held peripheral.
bool ZozavBLEManager::isConnectedPeripheral(const ZozavPeripheralRef &peripheral) const
{
    return peripheral && isConnectedPeripheral(*peripheral);
}

// The identifier is recorded before the cancel, so that handleDisconnected can tell this cancel's
// report apart and only log it. The peripheral must not be null; both callers pass the held one.
void ZozavBLEManager::cancelLink(const ZozavPeripheralRef &peripheral)
{
    m_awaitedCancelReports.insert(peripheral->identifier());
    m_central->cancelPeripheralConnection(peripheral);
}

// Holds the peripheral and its model and routes its callbacks to this manager, but does not start
// a link; each caller then connects or discovers services itself.
void ZozavBLEManager::takePeripheral(const ZozavPeripheralRef &peripheral, ZozavAmpModel model)
{
    setConnectedPeripheral(peripheral);
    setConnectedAmpModel(model);
    peripheral->setDelegate(this);
}

// --- Scanning ---

void ZozavBLEManager::startScanning()
{
    // The old amp's link goes first, so nothing of it survives into the next.
    if (m_connectedPeripheral)
        disconnect();
    // An adapter plugged in after start is not announced by every platform:
    // look again before telling the user there is none.
    if (m_central->state() == ZozavCentralState::Unsupported)
        m_central->lookAgainForAdapter();
    // Whatever the state is after the second look, anything other than powered on ends with the
    // error and no scan.
    if (m_central->state() != ZozavCentralState::PoweredOn) {
        setLastError(QStringLiteral("Bluetooth is not available"));
        return;
    }
    // Last-seen times go with the list they describe; listDevice compares them when it must evict.
    m_deviceLastSeen.clear();
    // The signal goes out only when the list actually changed.
    if (!m_discoveredDevices.isEmpty()) {
        m_discoveredDevices.clear();
        emit discoveredDevicesChanged();
    }
    setLastError(std::nullopt);
    applyConnection(ZozavBLEConnectionEvent::scanStarted());

    // Peripherals the system already holds a link to may not advertise, so they are listed here,
    // named by their own name or else "Zozav".
    for (const ZozavPeripheralRef &peripheral : m_central->retrieveConnectedPeripherals({ zozavService }))
        addKnownPeripheral(peripheral, std::nullopt);
    // The saved amp, if the central still knows it, is listed under its saved name when it reports
    // none of its own.
    if (const std::optional<ZozavSavedAmp> saved = m_savedAmpStore.load()) {
        for (const ZozavPeripheralRef &peripheral : m_central->retrievePeripherals({ saved->uuid }))
            addKnownPeripheral(peripheral, saved->name);
    }
    // With an empty service list every advertiser is reported, and handleDiscovered filters by
    // name.
    m_central->scanForPeripherals({}, false);
}

// The stopped state is applied even when no scan was running, because connect calls this
// unconditionally.
void ZozavBLEManager::stopScanning()
{
    m_central->stopScan();
    applyConnection(ZozavBLEConnectionEvent::scanStopped());
}

// Lists a peripheral that was not seen advertising, so its signal strength is 0. A null peripheral
// or an identifier already listed is skipped. The name comes from the peripheral, then the
// fallback, then "Zozav".
void ZozavBLEManager::addKnownPeripheral(
    const ZozavPeripheralRef &peripheral, const std::optional<QString> &fallbackName)
{
    if (!peripheral)
        return;
    const QString name = peripheral->name().value_or(fallbackName.value_or(QStringLiteral("Zozav")));
    const QString id = peripheral->identifier();
    for (const ZozavDevice &device : std::as_const(m_discoveredDevices)) {
        if (device.id == id)
            return;
    }
    listDevice(ZozavDevice::make(peripheral, name, 0));
}

void ZozavBLEManager::listDevice(ZozavDevice device)
{
    // At capacity, the entry with the earliest last-seen time is evicted; the held peripheral is
    // never chosen, and strict comparison keeps the lowest index on ties. Example: with times 5,
    // 2, 9 where the entry at 2 is connected, the entry at 5 goes.
    if (m_discoveredDevices.size() >= maximumDiscoveredDevices) {
        const QString connected = m_connectedPeripheral ? m_connectedPeripheral->identifier() : QString();
        qsizetype oldest = -1;
        for (qsizetype i = 0; i < m_discoveredDevices.size(); ++i) {
            const QString &id = m_discoveredDevices.at(i).id;
            if (id != connected
                && (oldest < 0
                    || m_deviceLastSeen.value(id)
                        < m_deviceLastSeen.value(m_discoveredDevices.at(oldest).id)))
                oldest = i;
        }
        // No entry other than the held one exists, so the new device is not listed.
        if (oldest < 0)
            return;
        m_deviceLastSeen.remove(m_discoveredDevices.at(oldest).id);
        m_discoveredDevices.removeAt(oldest);
    }
    // The arrival time makes the new entry the newest for later evictions.
    m_deviceLastSeen.insert(device.id, m_clock.elapsed());
    m_discoveredDevices.append(std::move(device));
    emit discoveredDevicesChanged();
}

// The peripheral's own name wins over the advertised one, and only names containing "Zozav"
// (case-sensitive) pass. The filter runs on the untrimmed name.
void ZozavBLEManager::handleDiscovered(
    const ZozavPeripheralRef &peripheral, const ZozavAdvertisement &advertisement, int rssi)
{
    if (!peripheral)
        return;
    const std::optional<QString> ownName = peripheral->name();
    const std::optional<QString> rawName = ownName ? ownName : advertisement.localName;
    if (!rawName || !rawName->contains(QLatin1String("Zozav")))
        return;
    const QString name = trimmedName(*rawName);
    const QString id = peripheral->identifier();

    // The throttle decides per identifier and signal strength; the log carries an anonymized
    // identifier and a bucket rather than the raw values.
    if (m_discoveryLogThrottle.shouldLogDiscovery(id, rssi)) {
        logEvent(QStringLiteral("connection"), QStringLiteral("discovered"),
            { { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(id) }, { QStringLiteral("name"), name },
                { QStringLiteral("rssi_bucket"), BLELogFields::rssiBucket(rssi) } });
    }

    // A device already listed only has its last-seen time refreshed; its stored name and signal
    // strength stay as first recorded.
    for (const ZozavDevice &device : std::as_const(m_discoveredDevices)) {
        if (device.id == id) {
            m_deviceLastSeen.insert(id, m_clock.elapsed());
            return;
        }
    }
    listDevice(ZozavDevice::make(peripheral, name, rssi));
}

// --- Connecting and disconnecting ---

void ZozavBLEManager::connect(const ZozavDevice &device, ConnectCompletion onReady)
{
    // A device without a peripheral is ignored silently, and no completion is stored.
    if (!device.peripheral)
        return;
    // Nothing of the old link (its characteristics above all) may serve the new one.
    if (m_connectedPeripheral)
        disconnect();
    stopScanning();
    applyConnection(ZozavBLEConnectionEvent::connectRequested(device.name));
    // The peripheral is held before the central connects, so that the connect and failure
    // callbacks pass the isConnectedPeripheral check.
    takePeripheral(device.peripheral, device.model);
    // A stored completion is called with an error by reset if the link ends before it is
    // completed.
    if (onReady) {
        m_connectContinuation = std::move(onReady);
        emit pendingConnectChanged();
    }
    m_central->connect(device.peripheral);
    // The amp is saved on request, before the link is up; a failed attempt leaves it saved,
    // because reset does not touch the store.
    m_savedAmpStore.save(ZozavSavedAmp { device.id, device.name });
}

// The flag marks the coming disconnect report as user-initiated, so it is logged as such and
// triggers no auto-reconnect. reset runs even with nothing held, failing any pending completion.
void ZozavBLEManager::disconnect()
{
    if (m_connectedPeripheral) {
        m_userDisconnecting = true;
        cancelLink(m_connectedPeripheral);
    }
    reset(ZozavBLEConnectionEvent::disconnected());
}

// Like disconnect, but the store is cleared as well, so attemptAutoReconnect finds no amp to
// return to.
void ZozavBLEManager::forgetSavedAmp()
{
    if (m_connectedPeripheral) {
        m_userDisconnecting = true;
        cancelLink(m_connectedPeripheral);
    }
    m_savedAmpStore.clear();
    reset(ZozavBLEConnectionEvent::disconnected());
}

void ZozavBLEManager::reset(const ZozavBLEConnectionEvent &reason)
{
    // The generation change makes handleNotifyData stop dispatching commands decoded before this
    // reset.
    ++m_linkGeneration;
    // The reason picks the error, and the text set by setLastError takes precedence over the
    // default. After a failed connect, the completion gets connectionFailed carrying the
    // platform's message.
    if (m_connectContinuation) {
        std::optional<ZozavTransportError> error;
        switch (reason.kind()) {
        case ZozavBLEConnectionEvent::Kind::connectionFailed:
            error = ZozavTransportError::connectionFailed(
                m_lastError.value_or(QStringLiteral("Connection failed")));
            break;
        case ZozavBLEConnectionEvent::Kind::bluetoothUnavailable:
            error = ZozavTransportError::bluetoothUnavailable();
            break;
        default:
            error = ZozavTransportError::connectionFailed(
                m_lastError.value_or(QStringLiteral("Disconnected before transport became ready")));
            break;
        }
        // The member is emptied before the call, so a completion that connects or resets again
        // starts afresh instead of being called twice.
        const ConnectCompletion completion = std::exchange(m_connectContinuation, {});
        emit pendingConnectChanged();
        completion(error);
    }

    // The state event is applied first, while the peripheral is still held; everything of the old
    // link is torn down after it.
    applyConnection(reason);

    // Pending timers and read bookkeeping are dropped so that nothing scheduled for the old link
    // fires into the next.
    m_toneRefreshScheduler.cancel();
    m_deferredToneDispatchRetryScheduler.cancel();
    m_staleReadCheckScheduler.cancel();
    m_scheduledToneRefreshAt.reset();
    m_pendingRefreshAfterInFlightResponse = false;
    m_pendingToneRefreshSequence.reset();
    m_invalidatedToneRefreshSequences.clear();
    m_readBackSequence.reset();
    m_nextRequestReadsWhole = false;
    m_wholeReadSequence.reset();
    m_toneRetryScheduler.cancel();

    m_toneUploader->cancelAll();
    m_paramSender->cancelAll();

    m_pendingWriteQueue.clear();

    // Characteristics are dropped before the peripheral, so no write can reach the old link.
    setWriteCharacteristic(nullptr);
    setNotifyCharacteristic(nullptr);
    setConnectedPeripheral(nullptr);
    setConnectedAmpModel(ZozavAmpModel::Unknown);

    setSerialNumber(std::nullopt);
    setCurrentTone(std::nullopt);

    m_ampToneModel->reset();
    m_ampChangedPositions.clear();

    // The first tone read on the next link becomes the undo baseline.
    setCaptureNextToneAsBaseline(true);
    setHasReceivedAnyData(false);

    m_lastToneRequestSentAt.reset();
    m_lastStaleReassemblyResetAt.reset();
    m_lastInboundNotifyAt.reset();

    setConnectionHealth(ConnectionHealth::Healthy);
    setConsecutiveCleanOps(0);

    // Any partial reassembly is discarded along with the link.
    m_decoder->reset();
}

// A peripheral already linked by the system is taken over and only needs service discovery.
// Otherwise the central is asked to connect to the saved identifier. If it cannot produce one, the
// saved amp is forgotten.
void ZozavBLEManager::attemptAutoReconnect()
{
    // A radio that is off can neither list nor reach the amp, and must not
    // make the manager forget it.  A link already held is not replaced.
    if (m_central->state() != ZozavCentralState::PoweredOn || m_connectedPeripheral)
        return;
    const std::optional<ZozavSavedAmp> saved = m_savedAmpStore.load();
    if (!saved)
        return;

    // sameIdentifier allows for differing identifier forms between the store and the central.
    for (const ZozavPeripheralRef &peripheral : m_central->retrieveConnectedPeripherals({ zozavService })) {
        if (!peripheral || !sameIdentifier(peripheral->identifier(), saved->uuid))
            continue;
        const QString name = peripheral->name().value_or(saved->name);
        takePeripheral(peripheral, zozavAmpModelFromName(name));
        applyConnection(ZozavBLEConnectionEvent::connectRequested(name));
        // The system link is already up, so no connect call is made; discovery starts straight
        // away.
        peripheral->discoverServices();
        return;
    }

    // Only the first peripheral returned is tried.
    const QList<ZozavPeripheralRef> known = m_central->retrievePeripherals({ saved->uuid });
    if (known.isEmpty() || !known.first()) {
        m_savedAmpStore.clear();
        // Nothing is awaited any more: a start-up that showed the amp as
        // awaited must not go on showing it.
        if (m_state.connection.isWaitingForAmp())
            applyConnection(ZozavBLEConnectionEvent::disconnected());
        return;
    }
    const ZozavPeripheralRef peripheral = known.first();
    takePeripheral(peripheral, zozavAmpModelFromName(peripheral->name().value_or(saved->name)));
    applyConnection(ZozavBLEConnectionEvent::savedAmpAvailable(saved->name));
    // The result arrives through centralManagerDidConnect or centralManagerDidFailToConnect.
    m_central->connect(peripheral);
}

// --- Central callbacks ---

void ZozavBLEManager::centralManagerDidUpdateState(ZozavCentralManaging &central)
{
    // Any state other than powered on tears the link down and fails a pending completion with
    // bluetoothUnavailable.
    if (central.state() == ZozavCentralState::PoweredOn)
        attemptAutoReconnect();
    else
        reset(ZozavBLEConnectionEvent::bluetoothUnavailable());
}

void ZozavBLEManager::centralManagerDidDiscover(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral,
    const ZozavAdvertisement &advertisement, int rssi)
{
    handleDiscovered(peripheral, advertisement, rssi);
}

void ZozavBLEManager::centralManagerDidConnect(ZozavCentralManaging &, const ZozavPeripheralRef &peripheral)
{
    handleConnected(peripheral);
}

void ZozavBLEManager::centralManagerDidFailToConnect(
    ZozavCentralManaging &, const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
{
    // Only the attempt of the peripheral held counts; a late report of an
    // abandoned attempt changes nothing.
    if (!isConnectedPeripheral(peripheral))
        return;
    // The failure ends the attempt, so its cancel record goes too; a later report for the same amp
    // is then not taken as the end of a cancelled link.
    m_awaitedCancelReports.remove(peripheral->identifier());
    // The error is set before reset so that the pending completion carries the platform's message.
    setLastError(error.value_or(QStringLiteral("Connection failed")));
    reset(ZozavBLEConnectionEvent::connectionFailed());
}

void ZozavBLEManager::centralManagerDidDisconnectPeripheral(
    ZozavCentralManaging &, const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
{
    handleDisconnected(peripheral, error);
}

void ZozavBLEManager::handleConnected(const ZozavPeripheralRef &peripheral)
{
    if (!isConnectedPeripheral(peripheral))
        return;
    // A link that really came up ends any user disconnect still on its way
    // (the platform reports a cancelled link's end before a new link).
    m_userDisconnecting = false;
    m_awaitedCancelReports.remove(peripheral->identifier());

    const std::optional<QString> ownName = peripheral->name();
    logEvent(QStringLiteral("connection"), QStringLiteral("connected"),
        { { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(peripheral->identifier()) },
            { QStringLiteral("name"), ownName.value_or(QStringLiteral("unknown")) } });

    // The name shown is the peripheral's own, else the one the connection state already shows,
    // else "Zozav".
    QString name;
    if (ownName) {
        name = *ownName;
    } else {
        const ZozavConnectionState &connection = m_state.connection;
        if (connection.isWaitingForAmp() || connection.isConnecting() || connection.isConnected())
            name = connection.name();
        if (name.isEmpty())
            name = QStringLiteral("Zozav");
    }
    applyConnection(ZozavBLEConnectionEvent::peripheralConnected(name));
    // The link is up but not yet usable; the characteristics come from service discovery.
    peripheral->discoverServices();
}

void ZozavBLEManager::handleDisconnected(
    const ZozavPeripheralRef &peripheral, const std::optional<QString> &error)
{
    if (!peripheral)
        return;
    // The record is removed before the check below, so even a report that is then ignored clears
    // it.
    const bool endsCancelledLink = m_awaitedCancelReports.remove(peripheral->identifier());
    if (m_connectedPeripheral && !isConnectedPeripheral(peripheral))
        return;
    // The flag is read before it is cleared, so the log and the reconnect decision both see its
    // value at report time.
    const bool userInitiated = m_userDisconnecting;
    logEvent(QStringLiteral("connection"), QStringLiteral("disconnected"),
        { { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(peripheral->identifier()) },
            { QStringLiteral("user_initiated"),
                userInitiated ? QStringLiteral("true") : QStringLiteral("false") },
            { QStringLiteral("reason"), error ? QStringLiteral("error") : QStringLiteral("clean") } });
    m_userDisconnecting = false;
    // With no link held (the user's disconnect already reset it, or the
    // radio went away) the report is only logged; so is the end of a link
    // this manager cancelled while a new one to the same amp is under way.
    if (!m_connectedPeripheral || endsCancelledLink)
        return;
    // The link ended without being cancelled here: everything is reset, and unless the user asked
    // for it the saved amp is sought again.
    reset(ZozavBLEConnectionEvent::disconnected());
    if (!userInitiated)
        attemptAutoReconnect();
}
