// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavCommand.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class AmpToneModel;
class ManagerStatus;
class ZozavConnectedAmp;
class ZozavMessageDecoder;
class ZozavNoiseGate;
class ZozavSendCoordinator;
class ZozavToneReader;
class ZozavToneSync;

// Everything the amp notifies: the bytes go to the decoder, and each decoded
// command is routed by command and sub-command to the part that owns it, one
// at a time, in arrival order.  Changes made on the amp itself (a parameter,
// an effect on or off, an effect swapped, a preset chosen) reach the state
// machine and the live model here; acknowledgements go to the tone sends,
// tone replies to the tone sync.  Malformed change messages are dropped
// without a trace.  Main thread only.
class ZozavMessageRouter : public QObject
{
    Q_OBJECT

public:
    ZozavMessageRouter(ManagerStatus &status, ZozavMessageDecoder &decoder, AmpToneModel &ampToneModel,
        const ZozavConnectedAmp &amp, ZozavToneReader &reader, ZozavToneSync &sync,
        ZozavSendCoordinator &sends, const ZozavNoiseGate &noiseGate, QObject *parent = nullptr);

    // One notification of the amp's "FFC2" characteristic.
    void handleNotifyData(const QByteArray &bytes);
    // Routes one decoded command.
    void dispatch(const ZozavCommand &command);

    // The amp's serial number as last reported.
    const std::optional<QString> &serialNumber() const { return m_serialNumber; }

    // The end of a link: commands still held are dropped, the serial number
    // is forgotten.
    void reset();

signals:
    void serialNumberChanged();

private:
    void setSerialNumber(const std::optional<QString> &serial);
    void handleSerialNumber(const QByteArray &body);
    void handleAmpParameterChange(const QByteArray &body);
    void handleAmpEffectToggle(const QByteArray &body);
    void handleAmpEffectSwap(const QByteArray &body);
    void handlePresetChosenOnAmp();
    void handleEditAcknowledgement();
    void handleDeltaAck();
    void handlePresetSwitchAck();

    ManagerStatus &m_status;
    ZozavMessageDecoder &m_decoder;
    AmpToneModel &m_ampToneModel;
    const ZozavConnectedAmp &m_amp;
    ZozavToneReader &m_reader;
    ZozavToneSync &m_sync;
    ZozavSendCoordinator &m_sends;
    const ZozavNoiseGate &m_noiseGate;
    std::optional<QString> m_serialNumber;
    // Counts the resets, so a loop can tell that its link has ended.
    quint64 m_generation = 0;
    // Acknowledgements of the application's own changes during an upload
    // (counted only by models that track them).
    int m_zozav2PendingDeltaAckCount = 0;
    bool m_zozav2DeltaDispatchFinished = false;
    bool m_zozav2DeltaRefreshScheduled = false;
};
