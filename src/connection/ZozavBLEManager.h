// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpDisplayState.h"
#include "AmpToneModel.h"
#include "DebugLogger.h"
#include "ManagerState.h"
#include "ManagerStatus.h"
#include "ToneReference.h"
#include "ZozavAmpModel.h"
#include "ZozavCentralManaging.h"
#include "ZozavConnectionHealth.h"
#include "ZozavDevice.h"
#include "ZozavDeviceList.h"
#include "ZozavEventLog.h"
#include "ZozavLink.h"
#include "ZozavNoiseGate.h"
#include "ZozavTonePayload.h"
#include "ZozavWriteQueue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class BLELogStore;
class Clock;
class QSettings;
class ZozavBoardEdits;
class ZozavMessageDecoder;
class ZozavMessageRouter;
class ZozavSavedAmpStoring;
class ZozavSendCoordinator;
class ZozavToneReader;
class ZozavToneSync;

// The application's one Bluetooth manager, as the views and the application
// see it: it finds Zozav amps, connects to one, remembers it and reconnects
// to it on its own, keeps the live tone model in step with the amp, sends
// whole tones and the board's edits, and publishes the link's state.  Main
// thread only.
//
// The work is done by collaborators that each own their part: the link
// (scanning, connecting, GATT set-up, reconnection, the one reset), the write
// queue, the tone reads, the tone sync, the tone sends with the uploader, and
// the routing of the amp's messages.  This object builds and wires them and
// answers for them.
class ZozavBLEManager : public QObject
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
    Q_PROPERTY(bool isToneSendUnderWay READ isToneSendUnderWay NOTIFY toneSendUnderWayChanged)

public:
    // Whether the parameter checks last found the amp out of step.
    enum class ConnectionHealth { Healthy, Desynced };
    Q_ENUM(ConnectionHealth)

    using ConnectCompletion = ZozavLink::ConnectCompletion;

    // The list of discovered amps holds at most this many; a crowded radio
    // pushes out the amp heard from longest ago (never the connected one).
    static constexpr qsizetype maximumDiscoveredDevices = ZozavDeviceList::maximumDiscoveredDevices;

    // The manager takes the central and becomes its delegate.  `settings`
    // are the user's settings ("Disable Noise Gate" and the values it
    // keeps); `logStore` may be null (no diagnostic log).
    ZozavBLEManager(std::unique_ptr<ZozavCentralManaging> central, Clock &clock,
        ZozavSavedAmpStoring &savedAmpStore, QSettings &settings, BLELogStore *logStore = nullptr,
        QObject *parent = nullptr);
    ~ZozavBLEManager() override;

    // --- Observable state ---
    const ManagerState &state() const { return m_status.state(); }
    const QList<ZozavDevice> &discoveredDevices() const { return m_link->discoveredDevices(); }
    const std::optional<QString> &lastError() const { return m_status.lastError(); }
    QString lastErrorText() const { return lastError().value_or(QString()); }
    void setLastError(const std::optional<QString> &error) { m_status.setLastError(error); }
    const std::optional<QString> &serialNumber() const;
    QString serialNumberText() const { return serialNumber().value_or(QString()); }
    AmpToneModel *ampToneModel() const { return m_ampToneModel; }
    // The tone last sent from the application.
    const std::optional<ToneReference> &currentTone() const;
    // Stored always; observers hear of it only when presence or id changes.
    void setCurrentTone(const std::optional<ToneReference> &tone);
    QVariant currentToneVariant() const;
    ConnectionHealth connectionHealth() const;
    int consecutiveCleanOps() const { return m_health.consecutiveCleanOps(); }
    ZozavAmpModel connectedAmpModel() const { return m_link->connectedAmpModel(); }
    QString connectedAmpModelName() const { return zozavAmpModelDisplayText(connectedAmpModel()); }
    bool hasReceivedAnyData() const;
    // A tone sent from here is on its way: from the send until the amp is
    // seen to hold it (its transfer, then the read of the amp's tone that
    // confirms it), or until it fails or the link ends; also while a send
    // waits for its turn.  Until then the amp's chain in the model may
    // still be the one from before.  Read live; toneSendUnderWayChanged
    // tells a change that stateChanged does not.
    bool isToneSendUnderWay() const;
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

    // --- Tones and edits ---
    // Sends a whole tone now, holds it back in the one-deep queue while an
    // upload or a multi-chunk read is under way, or drops it when the queue
    // is full.  Nothing happens while no amp is connected.
    void sendTone(const ZozavTonePayload &payload, const std::optional<ToneReference> &reference);
    // Switches an effect on or off.
    void setEffectActive(const QString &effectDspId, bool active);
    // Swaps the effect in a slot; without `params` the live model is left alone.
    void replaceEffect(
        const QString &oldDspId, const QString &newDspId, const std::optional<QList<float>> &params);
    // A parameter moved on the board (the noise-gate option applied).
    void setParameter(const QString &effectDspId, int index, float value);
    // The noise gate's values of the last tone sent with "Disable Noise Gate"
    // on, for the settings window to restore.
    std::optional<QList<float>> savedNoiseGateParams() const { return m_noiseGate.savedNoiseGateParams(); }
    // Asks the amp for its current tone now ...
    void sendToneRequest();
    // ... or after `delay` seconds; an earlier pending read stands.
    void scheduleToneRefresh(double delay);

    // --- Quiet ---
    // Nothing is under way or due: the link is up with a tone loaded, no
    // upload runs or waits, and no tone read is asked for, awaited or due.
    bool isSettled() const;
    // Edits of the board wait to be checked against the amp's tone.
    bool areEditsBeingChecked() const;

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
    void ampDisplayStateChanged();
    void toneSendUnderWayChanged();

private:
    void wireLink();
    void wireEdits();
    void wireSends();
    void wireAmpDisplayState();
    // The link came up: the first tone read becomes the baseline, and the
    // amp is asked for it until it answers.
    void startReading();
    // A link ended: every part drops what it held of it.
    void forgetLink();
    void updateAmpDisplayState();
    void updateToneSendUnderWay();

    ManagerStatus m_status;
    ZozavEventLog m_log;
    AmpToneModel *m_ampToneModel;
    ZozavNoiseGate m_noiseGate;
    ZozavConnectionHealth m_health;
    std::unique_ptr<ZozavMessageDecoder> m_decoder;
    std::unique_ptr<ZozavLink> m_link;
    ZozavWriteQueue m_writeQueue;
    std::unique_ptr<ZozavToneReader> m_reader;
    std::unique_ptr<ZozavBoardEdits> m_edits;
    std::unique_ptr<ZozavSendCoordinator> m_sends;
    std::unique_ptr<ZozavToneSync> m_sync;
    std::unique_ptr<ZozavMessageRouter> m_router;
    std::function<void(const ToneReference &)> m_onToneSent;
    QPointer<DebugLogger> m_debugLogger;
    AmpDisplayState m_ampDisplayState;
    // What toneSendUnderWayChanged last told.
    bool m_toneSendUnderWay = false;
};
