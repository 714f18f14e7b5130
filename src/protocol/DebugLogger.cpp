// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DebugLogger.h"

// exposesProtocolDetails is fixed here for the object's lifetime, matching its CONSTANT property.
DebugLogger::DebugLogger(bool exposesProtocolDetails, bool mirrorsToStdout, QObject *parent)
    : QObject(parent)
    , m_mirrorsToStdout(mirrorsToStdout)
    , m_exposesProtocolDetails(exposesProtocolDetails)
{
}

void DebugLogger::setMirrorsToStdout(bool mirrors)
{
    // Setting the current value emits nothing, so listeners hear only real changes.
    if (m_mirrorsToStdout == mirrors)
        return;
    m_mirrorsToStdout = mirrors;
    emit mirrorsToStdoutChanged();
}
