#include "ZozavBLEManager.h"

#include "BLELogFields.h"
#include "BLELogStore.h"
#include "Clock.h"
#include "DebugLogger.h"
#include "Zozav2ToneUploader.h"
#include "ZozavMessageDecoder.h"
#include "ZozavParamSender.h"
#include "ZozavSavedAmpStore.h"

#include <QCoreApplication>

ZozavBLEManager::ZozavBLEManager(std::unique_ptr<ZozavCentralManaging> central, Clock &clock,
    ZozavSavedAmpStoring &savedAmpStore, QSettings &settings, BLELogStore *logStore, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_logStore(logStore)
    , m_noiseGate(settings)
    , m_ampToneModel(new AmpToneModel(this))
    , m_savedAmpStore(savedAmpStore)
    , m_decoder(std::make_unique<ZozavMessageDecoder>(clock))
    , m_toneRefreshScheduler(clock)
    , m_deferredToneDispatchRetryScheduler(clock)
    , m_staleReadCheckScheduler(clock)
    , m_discoveryLogThrottle(clock)
    , m_toneRetryScheduler(clock)
{
    Q_ASSERT(central);
    m_toneUploader = makeToneUploader();
    m_paramSender = makeParamSender();

    if (const std::optional<ZozavSavedAmp> saved = m_savedAmpStore.load())
        applyConnection(ZozavBLEConnectionEvent::savedAmpAvailable(saved->name));

    m_central = std::move(central);
    m_central->setDelegate(this);

    wireDecoder();
    wireToneUploader();
    wireParamSender();
    wireAmpDisplayState();

    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, &ZozavBLEManager::appWillTerminate);
}

ZozavBLEManager::~ZozavBLEManager()
{
    // The central and the collaborators go first, while every field their
    // last callbacks might read still exists.
    if (m_connectedPeripheral)
        m_connectedPeripheral->setDelegate(nullptr);
    m_central.reset();
    m_toneUploader.reset();
    m_paramSender.reset();
}

void ZozavBLEManager::appWillTerminate()
{
    disconnect();
}

void ZozavBLEManager::wireDecoder()
{
    const QPointer<ZozavBLEManager> self(this);
    m_decoder->setOnEvent([self](const QString &event, const QMap<QString, QString> &fields) {
        if (self)
            self->logEvent(QStringLiteral("decoder"), event, fields);
    });
}

void ZozavBLEManager::setDebugLogger(DebugLogger *logger)
{
    m_debugLogger = logger;
    m_decoder->setDebugLogger(logger);
}

// --- Observable fields ---

void ZozavBLEManager::apply(const ZozavBLEManagerEvent &event)
{
    const ManagerState next = ManagerState::reduce(m_state, event);
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void ZozavBLEManager::setLastError(const std::optional<QString> &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void ZozavBLEManager::setSerialNumber(const std::optional<QString> &serial)
{
    if (m_serialNumber == serial)
        return;
    m_serialNumber = serial;
    emit serialNumberChanged();
}

void ZozavBLEManager::setCurrentTone(const std::optional<ToneReference> &tone)
{
    const bool changed
        = m_currentTone.has_value() != tone.has_value() || (tone && m_currentTone->id != tone->id);
    m_currentTone = tone;
    if (changed)
        emit currentToneChanged();
    // A tone of the same id may still show another name or picture.
    updateAmpDisplayState();
}

QVariant ZozavBLEManager::currentToneVariant() const
{
    return m_currentTone ? QVariant::fromValue(*m_currentTone) : QVariant();
}

void ZozavBLEManager::setConnectionHealth(ConnectionHealth health)
{
    if (m_connectionHealth == health)
        return;
    m_connectionHealth = health;
    emit connectionHealthChanged();
}

void ZozavBLEManager::setConsecutiveCleanOps(int count)
{
    if (m_consecutiveCleanOps == count)
        return;
    m_consecutiveCleanOps = count;
    emit consecutiveCleanOpsChanged();
}

void ZozavBLEManager::setConnectedPeripheral(const ZozavPeripheralRef &peripheral)
{
    if (m_connectedPeripheral == peripheral)
        return;
    m_connectedPeripheral = peripheral;
    emit connectedPeripheralChanged();
}

void ZozavBLEManager::setConnectedAmpModel(ZozavAmpModel model)
{
    if (m_connectedAmpModel == model)
        return;
    m_connectedAmpModel = model;
    emit connectedAmpModelChanged();
}

void ZozavBLEManager::setHasReceivedAnyData(bool received)
{
    if (m_hasReceivedAnyData == received)
        return;
    m_hasReceivedAnyData = received;
    emit hasReceivedAnyDataChanged();
}

void ZozavBLEManager::setCaptureNextToneAsBaseline(bool capture)
{
    if (m_captureNextToneAsBaseline == capture)
        return;
    m_captureNextToneAsBaseline = capture;
    emit captureNextToneAsBaselineChanged();
}

void ZozavBLEManager::setWriteCharacteristic(const ZozavGattCharacteristicRef &characteristic)
{
    const bool changed = m_writeChar != characteristic;
    m_writeChar = characteristic;
    if (changed)
        emit writeCharacteristicChanged();
}

void ZozavBLEManager::setNotifyCharacteristic(const ZozavGattCharacteristicRef &characteristic)
{
    const bool changed = m_notifyChar != characteristic;
    m_notifyChar = characteristic;
    if (changed)
        emit notifyCharacteristicChanged();
}

// --- Diagnostic log ---

ZozavBLEManager::LogFields ZozavBLEManager::commonLogFields() const
{
    if (!m_connectedPeripheral)
        return {};
    return {
        { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(m_connectedPeripheral->identifier()) },
        { QStringLiteral("model"), zozavAmpModelDisplayText(m_connectedAmpModel) },
    };
}

void ZozavBLEManager::logEvent(const QString &category, const QString &event, const LogFields &fields)
{
    if (!m_logStore)
        return;
    BLELogStore::Entry entry;
    entry.category = category;
    entry.event = event;
    entry.fields = fields;
    const LogFields common = commonLogFields();
    for (auto it = common.cbegin(); it != common.cend(); ++it) {
        if (!entry.fields.contains(it.key()))
            entry.fields.insert(it.key(), it.value());
    }
    entry.timestamp = m_clock.currentDateTime();
    m_logStore->append(entry);
}

// --- Health ---

void ZozavBLEManager::markDesynced()
{
    setConnectionHealth(ConnectionHealth::Desynced);
    setConsecutiveCleanOps(0);
}

void ZozavBLEManager::markCleanOp()
{
    setConsecutiveCleanOps(m_consecutiveCleanOps + 1);
    if (m_consecutiveCleanOps >= 3 && m_connectionHealth != ConnectionHealth::Healthy)
        setConnectionHealth(ConnectionHealth::Healthy);
}
