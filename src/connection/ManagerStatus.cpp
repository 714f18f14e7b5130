// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ManagerStatus.h"

ManagerStatus::ManagerStatus(QObject *parent)
    : QObject(parent)
{
}

void ManagerStatus::apply(const ZozavBLEManagerEvent &event)
{
    // The reducer returns an equal state when the event does not apply, so this comparison keeps
    // such events from emitting stateChanged.
    const ManagerState next = ManagerState::reduce(m_state, event);
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void ManagerStatus::setLastError(const std::optional<QString> &error)
{
    // Setting the same error, or clearing it twice, emits nothing.
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}
