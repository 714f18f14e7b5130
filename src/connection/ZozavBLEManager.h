#pragma once

#include "AmpDisplayState.h"
#include "AmpToneModel.h"
#include "BLEDiscoveryLogThrottle.h"
#include "DebugLogger.h"
#include "ManagerState.h"
#include "ToneReference.h"
#include "ZozavAmpModel.h"
#include "ZozavAmpStrategy.h"
#include "ZozavCentralManaging.h"
#include "ZozavCommand.h"
#include "ZozavDevice.h"
#include "ZozavMessageEncoder.h"
#include "ZozavNoiseGate.h"
#include "ZozavPeripheral.h"
#include "ZozavRepeatingTimerScheduler.h"
#include "ZozavSingleShotScheduler.h"
#include "ZozavTonePayload.h"
#include "ZozavTransportError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class BLELogStore;
class Clock;
class QSettings;
class Zozav2ToneUploader;
class ZozavMessageDecoder;
class ZozavParamSender;
class ZozavSavedAmpStoring;

// The application's one Bluetooth central: finds Zozav amps, connects to one,
// remembers it and reconnects to it on its own, sets the link up, writes
// every byte for the amp through one paced queue, turns the amp's
// notifications into changes of the live tone model, and tears every link
// down through one reset.  Main thread only.
//
// It is the delegate of its central and of the peripheral it holds; the
// callbacks of a peripheral other than the one held are ignored.  The tone
// uploader, the parameter sender and the message decoder are owned and reach
// the manager only through callbacks that do nothing once it is gone.
class ZozavBLEManager : public QObject, public ZozavCentralDelegate, public ZozavPeripheralDelegate
{
    Q_OBJECT
    Q_PROPERTY(ManagerState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<ZozavDevice> discoveredDevices READ discoveredDevices NOTIFY discoveredDevicesChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QString serialNumber READ serialNumberText NOTIFY serialNumberChanged)
    Q_PROPERTY(AmpToneModel *ampToneModel READ ampToneModel CONSTANT)
    Q_PROPERTY(QVariant currentTone READ currentToneVariant NOTIFY currentToneChanged)
    Q_PROPERTY(ConnectionHealth connectionHealth READ connectionHealth NOTIFY connectionHealthChanged)
    Q_PROPERTY(int consecutiveCleanOps READ consecutiveCleanOps NOTIFY consecutiveCleanOpsChanged)
    Q_PROPERTY(QString connectedAmpModelName READ connectedAmpModelName NOTIFY connectedAmpModelChanged)
    Q_PROPERTY(bool hasReceivedAnyData READ hasReceivedAnyData NOTIFY hasReceivedAnyDataChanged)

public:
    // Whether the parameter checks last found the amp out of step.
    enum class ConnectionHealth { Healthy, Desynced };
    Q_ENUM(ConnectionHealth)

    // Resumed once when a pending connect ends: no error when the link is
    // ready, else why it failed.
    using ConnectCompletion = std::function<void(const std::optional<ZozavTransportError> &error)>;
    using LogFields = QMap<QString, QString>;

    // The GATT identifiers of the amp.
    static constexpr auto zozavServiceUuid = "FFC0";
    static constexpr auto writeCharacteristicUuid = "FFC1";
    static constexpr auto notifyCharacteristicUuid = "FFC2";
    static constexpr auto secondServiceUuid = "FFC8";
    static constexpr auto secondNotifyCharacteristicUuid = "FFCA";

    // The manager becomes the central's delegate.  `settings` are the user's
    // settings ("Disable Noise Gate" and the values it keeps); `logStore` may
    // be null (no diagnostic log).
    ZozavBLEManager(std::unique_ptr<ZozavCentralManaging> central, Clock &clock,
        ZozavSavedAmpStoring &savedAmpStore, QSettings &settings, BLELogStore *logStore = nullptr,
        QObject *parent = nullptr);
    ~ZozavBLEManager() override;

    // The list of discovered amps holds at most this many; a crowded radio
    // pushes out the amp heard from longest ago (never the connected one).
    static constexpr qsizetype maximumDiscoveredDevices = 64;

    // --- Observable state ---
    const ManagerState &state() const { return m_state; }
    const QList<ZozavDevice> &discoveredDevices() const { return m_discoveredDevices; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    void setLastError(const std::optional<QString> &error);
    const std::optional<QString> &serialNumber() const { return m_serialNumber; }
    QString serialNumberText() const { return m_serialNumber.value_or(QString()); }
    AmpToneModel *ampToneModel() const { return m_ampToneModel; }
    const std::optional<ToneReference> &currentTone() const { return m_currentTone; }
    // Stored always; observers hear of it only when presence or id changes.
    void setCurrentTone(const std::optional<ToneReference> &tone);
    QVariant currentToneVariant() const;
    ConnectionHealth connectionHealth() const { return m_connectionHealth; }
    int consecutiveCleanOps() const { return m_consecutiveCleanOps; }
    ZozavAmpModel connectedAmpModel() const { return m_connectedAmpModel; }
    QString connectedAmpModelName() const { return zozavAmpModelDisplayText(m_connectedAmpModel); }
    bool hasReceivedAnyData() const { return m_hasReceivedAnyData; }
    bool captureNextToneAsBaseline() const { return m_captureNextToneAsBaseline; }
    // When the tone send in progress started (clock seconds).
    double toneSendStart() const { return m_toneSendStart; }
    // What the views show as the tone on the amp.
    const AmpDisplayState &ampDisplayState() const { return m_ampDisplayState; }

    // Told of every tone sent with a reference.
    void setOnToneSent(std::function<void(const ToneReference &)> callback)
    {
        m_onToneSent = std::move(callback);
    }
    DebugLogger *debugLogger() const { return m_debugLogger; }
    // Also hands the logger to the decoder.
    void setDebugLogger(DebugLogger *logger);

    // --- The link, for the other parts of the manager and for tests ---
    ZozavCentralManaging &central() const { return *m_central; }
    const ZozavPeripheralRef &connectedPeripheral() const { return m_connectedPeripheral; }
    const ZozavGattCharacteristicRef &writeCharacteristic() const { return m_writeChar; }
    const ZozavGattCharacteristicRef &notifyCharacteristic() const { return m_notifyChar; }
    bool isUserDisconnecting() const { return m_userDisconnecting; }
    bool hasPendingConnect() const { return bool(m_connectContinuation); }
    const QList<QByteArray> &pendingWriteQueue() const { return m_pendingWriteQueue; }
    const ZozavMessageEncoder &encoder() const { return m_encoder; }
    ZozavMessageDecoder &decoder() const { return *m_decoder; }
    Zozav2ToneUploader &toneUploader() const { return *m_toneUploader; }
    ZozavParamSender &paramSender() const { return *m_paramSender; }
    // The rules of the connected amp's model.
    const ZozavAmpStrategy &strategy() const { return ZozavAmpStrategy::forModel(m_connectedAmpModel); }

    // --- Scanning and connection ---
    // Lists the amps the system already knows and starts a scan for more.
    Q_INVOKABLE void startScanning();
    Q_INVOKABLE void stopScanning();
    // Starts connecting to a listed amp and remembers it.  `onReady`, when
    // given, is resumed once: at readiness, or with the error that ended the
    // attempt.
    void connect(const ZozavDevice &device, ConnectCompletion onReady = {});
    // Drops the link on the user's request; no reconnection follows.
    Q_INVOKABLE void disconnect();
    // As disconnect(), and forgets the remembered amp.
    Q_INVOKABLE void forgetSavedAmp();
    // Every end of a link goes through here.
    void reset(const ZozavBLEConnectionEvent &reason);
    // Reconnects to the remembered amp while the radio is on.
    void attemptAutoReconnect();
    void addKnownPeripheral(const ZozavPeripheralRef &peripheral, const std::optional<QString> &fallbackName);
    // Appends an amp not listed yet, within maximumDiscoveredDevices.
    void listDevice(ZozavDevice device);

    // --- Writes ---
    // Frames one command (7-bit packed unless `raw`) and writes it.
    void sendCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw = false);
    // Asks the amp for its current tone.
    void sendToneRequest();
    // Queues a whole block in pieces of one write each and drains the queue.
    void writeToAmp(const QByteArray &block);
    void drainWriteQueue();
    // A write could go out now and nothing waits in the queue.
    bool isWritePathReady() const;
    // The length of one write on the current link.
    int writePieceSize() const;

    // --- Inbound ---
    void handleNotifyData(const QByteArray &bytes);
    void dispatch(const ZozavCommand &command);
    // Shows a sent tone in the live model exactly as the amp received it.
    void loadSentToneIntoModel(const ZozavTonePayload &payload);

    // --- Tone sends and board edits ---
    // The `lastError` text of a tone the amp's tone format cannot carry.
    static QString toneCannotBeSentText();
    // Sends a whole tone now, holds it back in the one-deep queue while an
    // upload or a multi-chunk read is under way, or drops it when the queue
    // is full.  Nothing happens while no amp is connected.
    void sendTone(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference);
    // Switches an effect on or off.
    void setEffectActive(const QString &effectDspId, bool active);
    // Swaps the effect in a slot; without `params` the live model is left alone.
    void replaceEffect(
        const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params);
    // The noise gate's values of the last tone sent with "Disable Noise Gate"
    // on, for the settings window to restore.
    std::optional<QList<float>> savedNoiseGateParams() const;
    // Remembers the noise gate's values of an outgoing tone (or forgets them
    // when it has none).  The payload is not changed.
    void applyNoiseGateOption(const ZozavTonePayload &payload);

    // --- Tone reads ---
    // Asks for a tone read after `delay` seconds; an earlier pending read stands.
    void scheduleToneRefresh(double delay);
    // The scheduled read's action.
    void requestCurrentTone();
    void resumePendingRefreshAfterResponse();
    // A tone reply of the amp (command 0x03, sub-command 0x01).
    void handleTonePayload(const QByteArray &body, std::optional<quint8> sequence);
    void startToneRetryTimer();
    void toneRetryTick();
    void reconnectAfterSilentAmp();
    bool isToneRetryTimerRunning() const { return m_toneRetryScheduler.isActive(); }
    // Tone-read bookkeeping, for the views' diagnostics and for tests.
    const std::optional<quint8> &pendingToneRefreshSequence() const { return m_pendingToneRefreshSequence; }
    const QSet<quint8> &invalidatedToneRefreshSequences() const { return m_invalidatedToneRefreshSequences; }
    const std::optional<double> &lastToneRequestSentAt() const { return m_lastToneRequestSentAt; }
    const std::optional<double> &lastStaleReassemblyResetAt() const { return m_lastStaleReassemblyResetAt; }
    const std::optional<double> &scheduledToneRefreshAt() const { return m_scheduledToneRefreshAt; }
    // The sequence byte of the read that is to show whether the amp holds
    // the tone just sent.
    const std::optional<quint8> &readBackSequence() const { return m_readBackSequence; }
    // A refresh waits for the reply in flight to end.
    bool isRefreshParked() const { return m_pendingRefreshAfterInFlightResponse; }
    // Quiet-line test for a deferred tone send.
    bool canDispatchDeferred() const;
    void markDesynced();
    void markCleanOp();

    // --- Noise-gate option ---
    // The tone as the amp receives it: with "Disable Noise Gate" on, the noise
    // gate's parameters 0 and 1 as 0.0.
    ZozavTonePayload preparePayloadForSend(const ZozavTonePayload &payload) const;
    // The value the amp receives for one parameter under the same option.
    float noiseGateValue(const QString &effectDspId, qsizetype index, float value) const
    {
        return m_noiseGate.noiseGateValue(effectDspId, index, value);
    }
    // Arms the 0.1 s retry of a deferred tone send that could not go yet.
    void scheduleDeferredDispatchRetry();
    // A parameter moved on the board: the state machine, the live model and
    // the parameter sender hear of it (the noise-gate option applied).
    void setParameter(const QString &effectDspId, int index, float value);

    // --- Diagnostic log ---
    // Adds "amp" and "model" while a peripheral is connected (never over the
    // event's own keys) and hands the entry to the log store.
    void logEvent(const QString &category, const QString &event, const LogFields &fields = {});
    LogFields commonLogFields() const;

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

signals:
    void stateChanged();
    void discoveredDevicesChanged();
    void lastErrorChanged();
    void serialNumberChanged();
    void currentToneChanged();
    void connectionHealthChanged();
    void consecutiveCleanOpsChanged();
    void connectedAmpModelChanged();
    void hasReceivedAnyDataChanged();
    void captureNextToneAsBaselineChanged();
    void connectedPeripheralChanged();
    void writeCharacteristicChanged();
    void notifyCharacteristicChanged();
    void pendingConnectChanged();
    void ampDisplayStateChanged();

private:
    void appWillTerminate();
    std::unique_ptr<Zozav2ToneUploader> makeToneUploader();
    std::unique_ptr<ZozavParamSender> makeParamSender();
    void wireDecoder();
    void wireToneUploader();
    void wireParamSender();
    void wireAmpDisplayState();
    // Offers the deferred tone again after `delay` seconds.
    void armDeferredDispatchRetry(double delay);
    void updateAmpDisplayState();

    // Field setters that notify only on a real change.
    void apply(const ZozavBLEManagerEvent &event);
    void applyConnection(const ZozavBLEConnectionEvent &event)
    {
        apply(ZozavBLEManagerEvent::connection(event));
    }
    void setSerialNumber(const std::optional<QString> &serial);
    void setConnectionHealth(ConnectionHealth health);
    void setConsecutiveCleanOps(int count);
    void setConnectedPeripheral(const ZozavPeripheralRef &peripheral);
    void setConnectedAmpModel(ZozavAmpModel model);
    void setHasReceivedAnyData(bool received);
    void setCaptureNextToneAsBaseline(bool capture);
    void setWriteCharacteristic(const ZozavGattCharacteristicRef &characteristic);
    void setNotifyCharacteristic(const ZozavGattCharacteristicRef &characteristic);

    // The peripheral is the one held (by identity).
    bool isConnectedPeripheral(const ZozavPeripheral &peripheral) const;
    bool isConnectedPeripheral(const ZozavPeripheralRef &peripheral) const;
    void takePeripheral(const ZozavPeripheralRef &peripheral, ZozavAmpModel model);
    void cancelLink(const ZozavPeripheralRef &peripheral);
    void handleDiscovered(
        const ZozavPeripheralRef &peripheral, const ZozavAdvertisement &advertisement, int rssi);
    void handleConnected(const ZozavPeripheralRef &peripheral);
    void handleDisconnected(const ZozavPeripheralRef &peripheral, const std::optional<QString> &error);
    void failPendingConnect(const QString &message);
    void completePendingConnect();
    void failLinkSetUp(const QString &message);

    // GATT set-up.
    void handleServicesDiscovered(ZozavPeripheral &peripheral);
    void handleCharacteristicsDiscovered(ZozavPeripheral &peripheral, const ZozavGattServiceRef &service);
    void handleNotificationState(
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error);
    void handleValueUpdate(const ZozavGattCharacteristicRef &characteristic);
    void handleReadyToSend(ZozavPeripheral &peripheral);

    // Inbound handlers.
    void sendFixedCommand(quint8 cmd, quint8 sub, const QByteArray &data, bool raw);
    void handleLiveSyncReply();
    void handleSerialNumber(const QByteArray &body);
    void handleAmpParameterChange(const QByteArray &body);
    void handleAmpEffectToggle(const QByteArray &body);
    void handleAmpEffectSwap(const QByteArray &body);
    void handleEditAcknowledgement();
    void handleDeltaAck();
    void handlePresetSwitchAck();
    // The next tone read from the amp replaces the whole chain on the board
    // (the undo baseline stays).
    void takeNextReadWhole();
    // The reply to the next tone request is taken whole, whatever other
    // replies come before it.
    void readNextRequestWhole();
    // Loads a chain read from the amp; positions the amp changed whole since
    // the last load are taken from the read whole.
    void loadReadToneIntoModel(const QString &name, const QList<AmpToneModel::EffectSlot> &chain);

    // A multi-chunk read with no chunk for longer than this is abandoned.
    static constexpr double staleReassemblyTimeout = 5.0;
    // A tone request counts as awaiting its reply for this long.
    static constexpr double awaitingReplyWindow = 2.0;

    // In-flight assessment of a tone read.
    struct InFlight
    {
        bool stale = false;
        bool stillReceiving = false;
        bool awaitingReply = false;
    };
    InFlight assessInFlight();
    void decideRefresh(const InFlight &inFlight);
    // Looks at the tone read under way once it has been quiet for the stale
    // timeout: `at` is the clock time of the last request or chunk.
    void armStaleReadCheck(double at);
    // A read quiet for longer than the stale timeout (a multi-chunk reply cut
    // off, or no reply at all to `request`) is abandoned and asked again.
    void checkStaleRead(std::optional<quint8> request);
    // An upload goes out again after its end: as for a new send, the
    // pending edits and reads give way and the tone that follows becomes
    // the undo baseline.
    void prepareResend();
    // A send failed: the board no longer names it, and the amp's tone is
    // read, whole, to show what the amp holds.
    void showAmpToneAfterFailedSend();

    Clock &m_clock;
    BLELogStore *m_logStore;
    ZozavNoiseGate m_noiseGate;

    ManagerState m_state = ManagerState::initial();
    QList<ZozavDevice> m_discoveredDevices;
    // When each listed amp was last heard of (Clock::elapsed()), by id.
    QHash<QString, double> m_deviceLastSeen;
    std::optional<QString> m_lastError;
    std::optional<QString> m_serialNumber;
    AmpToneModel *m_ampToneModel;
    std::optional<ToneReference> m_currentTone;
    std::function<void(const ToneReference &)> m_onToneSent;
    QPointer<DebugLogger> m_debugLogger;
    ConnectionHealth m_connectionHealth = ConnectionHealth::Healthy;
    int m_consecutiveCleanOps = 0;
    ZozavSavedAmpStoring &m_savedAmpStore;
    std::unique_ptr<Zozav2ToneUploader> m_toneUploader;
    std::unique_ptr<ZozavParamSender> m_paramSender;
    std::unique_ptr<ZozavCentralManaging> m_central;
    ZozavGattCharacteristicRef m_writeChar;
    ZozavGattCharacteristicRef m_notifyChar;
    ZozavPeripheralRef m_connectedPeripheral;
    ZozavAmpModel m_connectedAmpModel = ZozavAmpModel::Unknown;
    QList<QByteArray> m_pendingWriteQueue;
    ZozavMessageEncoder m_encoder;
    std::unique_ptr<ZozavMessageDecoder> m_decoder;
    ZozavSingleShotScheduler m_toneRefreshScheduler;
    ZozavSingleShotScheduler m_deferredToneDispatchRetryScheduler;
    ZozavSingleShotScheduler m_staleReadCheckScheduler;
    bool m_captureNextToneAsBaseline = true;
    bool m_hasReceivedAnyData = false;
    std::optional<double> m_lastToneRequestSentAt;
    std::optional<double> m_lastStaleReassemblyResetAt;
    std::optional<double> m_lastInboundNotifyAt;
    std::optional<double> m_scheduledToneRefreshAt;
    bool m_pendingRefreshAfterInFlightResponse = false;
    std::optional<quint8> m_pendingToneRefreshSequence;
    QSet<quint8> m_invalidatedToneRefreshSequences;
    std::optional<quint8> m_readBackSequence;
    bool m_nextRequestReadsWhole = false;
    std::optional<quint8> m_wholeReadSequence;
    BLEDiscoveryLogThrottle m_discoveryLogThrottle;
    bool m_userDisconnecting = false;
    // Peripherals whose link this manager cancelled and whose disconnect
    // report has not come yet: that report ends the cancelled link, never a
    // new one made to the same amp in the meantime.
    QSet<QString> m_awaitedCancelReports;
    ConnectCompletion m_connectContinuation;
    double m_toneSendStart = 0;
    int m_zozav2PendingDeltaAckCount = 0;
    bool m_zozav2DeltaDispatchFinished = false;
    bool m_zozav2DeltaRefreshScheduled = false;
    ZozavRepeatingTimerScheduler m_toneRetryScheduler;
    int m_toneRetryTicks = 0;
    // Chain positions whose effect was swapped on the amp since the last
    // tone load.
    QSet<qsizetype> m_ampChangedPositions;
    // Counts the link resets, so a loop can tell that its link has ended.
    quint64 m_linkGeneration = 0;
    AmpDisplayState m_ampDisplayState;
};
