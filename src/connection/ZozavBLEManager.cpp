// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavBLEManager.h"

#include "Clock.h"
#include "ZozavBoardEdits.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageRouter.h"
#include "ZozavSavedAmpStore.h"
#include "ZozavSendCoordinator.h"
#include "ZozavToneReader.h"
#include "ZozavToneSync.h"

#include <QCoreApplication>

// Members are built in their header declaration order, and each collaborator takes references to
// members declared before it, so reordering those declarations would hand out references to
// unbuilt objects. The tone model is parented to this object, which deletes it.
ZozavBLEManager::ZozavBLEManager(std::unique_ptr<ZozavCentralManaging> central, Clock &clock,
    ZozavSavedAmpStoring &savedAmpStore, QSettings &settings, BLELogStore *logStore, QObject *parent)
    : QObject(parent)
    , m_log(clock, logStore)
    , m_ampToneModel(new AmpToneModel(this))
    , m_noiseGate(settings)
    , m_decoder(std::make_unique<ZozavMessageDecoder>(clock))
    , m_link(std::make_unique<ZozavLink>(std::move(central), clock, savedAmpStore, m_status, m_log))
    , m_writeQueue(*m_link)
    , m_reader(std::make_unique<ZozavToneReader>(clock, m_status, *m_decoder, m_writeQueue, *m_ampToneModel))
    , m_edits(std::make_unique<ZozavBoardEdits>(
          clock, m_status, *m_ampToneModel, m_writeQueue, *m_reader, m_noiseGate, *m_link))
    , m_sends(std::make_unique<ZozavSendCoordinator>(
          clock, m_status, *m_link, m_writeQueue, m_noiseGate, *m_reader, *m_edits, m_log))
    , m_sync(std::make_unique<ZozavToneSync>(
          m_status, *m_ampToneModel, *m_link, *m_reader, *m_sends, *m_edits, m_noiseGate, m_log))
    , m_router(std::make_unique<ZozavMessageRouter>(
          m_status, *m_decoder, *m_ampToneModel, *m_link, *m_reader, *m_sync, *m_sends, m_noiseGate))
{
    // A start-up with a remembered amp shows it awaited at once.
    if (const std::optional<ZozavSavedAmp> saved = savedAmpStore.load())
        m_status.applyConnection(ZozavBLEConnectionEvent::savedAmpAvailable(saved->name));

    // The lambda keeps a pointer to m_log; the decoder is declared after the log, so it is
    // destroyed first and the pointer never outlives the log.
    m_decoder->setOnEvent([log = &m_log](const QString &event, const QMap<QString, QString> &fields) {
        log->logEvent(QStringLiteral("decoder"), event, fields);
    });
    // The send coordinator is built after the reader, so it can only be handed over here rather
    // than to the reader's constructor.
    m_reader->setWaitingSend(m_sends.get());

    // These connections relay the collaborators' notifications unchanged, so the header's
    // properties notify when their source changes.
    QObject::connect(&m_status, &ManagerStatus::stateChanged, this, &ZozavBLEManager::stateChanged);
    QObject::connect(&m_status, &ManagerStatus::lastErrorChanged, this, &ZozavBLEManager::lastErrorChanged);
    QObject::connect(
        &m_health, &ZozavConnectionHealth::desyncedChanged, this, &ZozavBLEManager::connectionHealthChanged);
    QObject::connect(&m_health, &ZozavConnectionHealth::consecutiveCleanOpsChanged, this,
        &ZozavBLEManager::consecutiveCleanOpsChanged);
    QObject::connect(m_router.get(), &ZozavMessageRouter::serialNumberChanged, this,
        &ZozavBLEManager::serialNumberChanged);
    QObject::connect(m_reader.get(), &ZozavToneReader::hasReceivedAnyDataChanged, this,
        &ZozavBLEManager::hasReceivedAnyDataChanged);
    // Wiring runs once every collaborator exists; wireAmpDisplayState computes the first summary,
    // reading the sends and the tone model.
    wireLink();
    wireSends();
    wireEdits();
    wireAmpDisplayState();

    // The amp's link is released when the application quits.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, &ZozavBLEManager::disconnect);
}

// The remaining members are then destroyed in reverse declaration order, the router first and the
// status last.
ZozavBLEManager::~ZozavBLEManager()
{
    // The link, with the central, goes first, while every part its last
    // callbacks might reach still exists.
    m_link.reset();
}

void ZozavBLEManager::wireLink()
{
    ZozavLink *link = m_link.get();
    QObject::connect(
        link, &ZozavLink::discoveredDevicesChanged, this, &ZozavBLEManager::discoveredDevicesChanged);
    QObject::connect(
        link, &ZozavLink::connectedAmpModelChanged, this, &ZozavBLEManager::connectedAmpModelChanged);
    // Each time the link reports ready, startReading runs again, so every reconnection reads the
    // amp's tone afresh.
    QObject::connect(link, &ZozavLink::ready, this, &ZozavBLEManager::startReading);
    QObject::connect(link, &ZozavLink::notified, m_router.get(), &ZozavMessageRouter::handleNotifyData);
    // The write queue is drained before the send coordinator hears that writes are taken again.
    QObject::connect(link, &ZozavLink::takesWritesAgain, this, [this] {
        m_writeQueue.drainWriteQueue();
        m_sends->linkTakesWritesAgain();
    });
    QObject::connect(link, &ZozavLink::linkReset, this, &ZozavBLEManager::forgetLink);
    // linkRefusedWrite returns false when no upload takes the refusal, and only then does the
    // error reach lastError.
    QObject::connect(link, &ZozavLink::writeRefused, this, [this](const QString &error) {
        // An upload retries; anything else lost is the user's to know.
        if (!m_sends->linkRefusedWrite())
            m_status.setLastError(error);
    });
    // A reader that hears nothing from the amp makes the link reconnect.
    QObject::connect(
        m_reader.get(), &ZozavToneReader::ampStaysSilent, link, &ZozavLink::reconnectAfterSilentAmp);
}

void ZozavBLEManager::wireSends()
{
    ZozavSendCoordinator *sends = m_sends.get();
    QObject::connect(
        sends, &ZozavSendCoordinator::currentToneChanged, this, &ZozavBLEManager::currentToneChanged);
    QObject::connect(
        sends, &ZozavSendCoordinator::currentToneStored, this, &ZozavBLEManager::updateAmpDisplayState);
    // The callback may be set or replaced at any time after construction; a send reported while
    // none is set goes untold.
    QObject::connect(sends, &ZozavSendCoordinator::toneSent, this, [this](const ToneReference &reference) {
        if (m_onToneSent)
            m_onToneSent(reference);
    });
    // The sync is the context object, so the connection ends with it; the lambda raises the same
    // flag startReading sets.
    QObject::connect(sends, &ZozavSendCoordinator::nextToneIsBaseline, m_sync.get(),
        [sync = m_sync.get()] { sync->setCaptureNextToneAsBaseline(true); });
    // The send coordinator and the board edits feed one health object, so either kind of operation
    // can mark the connection desynced or count as clean.
    QObject::connect(sends, &ZozavSendCoordinator::desynced, &m_health, &ZozavConnectionHealth::markDesynced);
    QObject::connect(
        sends, &ZozavSendCoordinator::cleanOperation, &m_health, &ZozavConnectionHealth::markCleanOp);
    // isToneSendUnderWay reads both the transfer state and the coordinator's idleness, so a change
    // in either triggers the recheck.
    QObject::connect(&m_status, &ManagerStatus::stateChanged, this, &ZozavBLEManager::updateToneSendUnderWay);
    QObject::connect(
        sends, &ZozavSendCoordinator::idleChanged, this, &ZozavBLEManager::updateToneSendUnderWay);
}

void ZozavBLEManager::wireEdits()
{
    ZozavBoardEdits *edits = m_edits.get();
    QObject::connect(edits, &ZozavBoardEdits::desynced, &m_health, &ZozavConnectionHealth::markDesynced);
    QObject::connect(edits, &ZozavBoardEdits::cleanOperation, &m_health, &ZozavConnectionHealth::markCleanOp);
}

void ZozavBLEManager::startReading()
{
    // The flag is set before the request goes out, so it is already in place when the reply
    // arrives.
    m_sync->setCaptureNextToneAsBaseline(true);
    m_reader->sendToneRequest();
    m_reader->startToneRetryTimer();
}

void ZozavBLEManager::forgetLink()
{
    // Each part drops its state of the ended link; the current tone is cleared after the
    // coordinator's reset, and observers hear of it only if a tone was set.
    m_reader->reset();
    m_sends->reset();
    m_edits->dropPending();
    m_writeQueue.clear();
    m_router->reset();
    m_sends->setCurrentTone(std::nullopt);
    m_sync->reset();
    m_health.reset();
    m_decoder->reset();
}

// --- Observable state ---

const std::optional<QString> &ZozavBLEManager::serialNumber() const
{
    return m_router->serialNumber();
}

const std::optional<ToneReference> &ZozavBLEManager::currentTone() const
{
    return m_sends->currentTone();
}

void ZozavBLEManager::setCurrentTone(const std::optional<ToneReference> &tone)
{
    m_sends->setCurrentTone(tone);
}

QVariant ZozavBLEManager::currentToneVariant() const
{
    const std::optional<ToneReference> &tone = currentTone();
    // An invalid QVariant stands for no tone.
    return tone ? QVariant::fromValue(*tone) : QVariant();
}

ZozavBLEManager::ConnectionHealth ZozavBLEManager::connectionHealth() const
{
    // Only the desync flag decides; the clean-op count plays no part.
    return m_health.isDesynced() ? ConnectionHealth::Desynced : ConnectionHealth::Healthy;
}

bool ZozavBLEManager::hasReceivedAnyData() const
{
    return m_reader->hasReceivedAnyData();
}

void ZozavBLEManager::setDebugLogger(DebugLogger *logger)
{
    // m_debugLogger is a QPointer, so debugLogger() yields null once the logger is destroyed; the
    // decoder is handed the plain pointer.
    m_debugLogger = logger;
    m_decoder->setDebugLogger(logger);
}

// --- Scanning and connection ---

void ZozavBLEManager::startScanning()
{
    m_link->startScanning();
}

void ZozavBLEManager::stopScanning()
{
    m_link->stopScanning();
}

void ZozavBLEManager::connect(const ZozavDevice &device, ConnectCompletion onReady)
{
    m_link->connectTo(device, std::move(onReady));
}

void ZozavBLEManager::disconnect()
{
    m_link->disconnectFromAmp();
}

void ZozavBLEManager::forgetSavedAmp()
{
    m_link->forgetSavedAmp();
}

// --- Tones and edits ---

void ZozavBLEManager::sendTone(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference)
{
    m_sends->sendTone(payload, reference);
}

void ZozavBLEManager::setEffectActive(const QString &effectDspId, bool active)
{
    m_edits->setEffectActive(effectDspId, active);
}

void ZozavBLEManager::replaceEffect(
    const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params)
{
    m_edits->replaceEffect(oldDspId, newDspId, params);
}

void ZozavBLEManager::setParameter(const QString &effectDspId, int index, float value)
{
    m_edits->setParameter(effectDspId, index, value);
}

void ZozavBLEManager::sendToneRequest()
{
    m_reader->sendToneRequest();
}

void ZozavBLEManager::scheduleToneRefresh(double delay)
{
    m_reader->scheduleToneRefresh(delay);
}

// --- Quiet ---

bool ZozavBLEManager::isToneSendUnderWay() const
{
    // True while the transfer is in flight or the send coordinator is not idle, for example with a
    // tone held back in its queue.
    return state().transfer.isTransferInFlight() || !m_sends->isIdle();
}

void ZozavBLEManager::updateToneSendUnderWay()
{
    const bool underWay = isToneSendUnderWay();
    // Only a change in the computed value is told, so the many state changes during one upload
    // emit at most two notifications, one at its start and one at its end.
    if (underWay == m_toneSendUnderWay)
        return;
    m_toneSendUnderWay = underWay;
    emit toneSendUnderWayChanged();
}

bool ZozavBLEManager::isSettled() const
{
    const ManagerState &current = state();
    // All five conditions must hold; for example, a connected amp with a tone loaded but a tone
    // read still due in the reader is not settled.
    return current.connection.isConnected() && m_ampToneModel->isToneLoaded() && current.transfer.isIdle()
        && m_sends->isIdle() && m_reader->isIdle();
}

bool ZozavBLEManager::areEditsBeingChecked() const
{
    return m_edits->areBeingChecked();
}

// --- Display summary ---

void ZozavBLEManager::wireAmpDisplayState()
{
    // The first summary is computed directly, without emitting ampDisplayStateChanged, before any
    // of its sources are connected.
    m_ampDisplayState = AmpDisplayState(currentTone(), *m_ampToneModel, isToneSendUnderWay());
    // The current tone's store updates the summary itself.
    QObject::connect(this, &ZozavBLEManager::stateChanged, this, &ZozavBLEManager::updateAmpDisplayState);
    QObject::connect(
        this, &ZozavBLEManager::toneSendUnderWayChanged, this, &ZozavBLEManager::updateAmpDisplayState);
    QObject::connect(
        m_ampToneModel, &AmpToneModel::toneNameChanged, this, &ZozavBLEManager::updateAmpDisplayState);
    QObject::connect(
        m_ampToneModel, &AmpToneModel::effectSlotsChanged, this, &ZozavBLEManager::updateAmpDisplayState);
}

void ZozavBLEManager::updateAmpDisplayState()
{
    AmpDisplayState next(currentTone(), *m_ampToneModel, isToneSendUnderWay());
    // The equality check keeps the four triggering signals from re-notifying the views when
    // nothing they show has changed.
    if (next == m_ampDisplayState)
        return;
    m_ampDisplayState = std::move(next);
    emit ampDisplayStateChanged();
}
