// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

// An optional diagnostic hook passed to the Bluetooth manager, the message
// decoder and the tone parsers.  None of them reads it; the application never
// creates one unless a developer build hands one in.  Main thread only.
class DebugLogger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool mirrorsToStdout READ mirrorsToStdout WRITE setMirrorsToStdout NOTIFY mirrorsToStdoutChanged)
    Q_PROPERTY(bool exposesProtocolDetails READ exposesProtocolDetails CONSTANT)

public:
    explicit DebugLogger(
        bool exposesProtocolDetails = false, bool mirrorsToStdout = false, QObject *parent = nullptr);

    bool mirrorsToStdout() const { return m_mirrorsToStdout; }
    void setMirrorsToStdout(bool mirrors);
    bool exposesProtocolDetails() const { return m_exposesProtocolDetails; }

signals:
    void mirrorsToStdoutChanged();

private:
    bool m_mirrorsToStdout;
    const bool m_exposesProtocolDetails;
};
