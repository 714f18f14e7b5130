// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ManagerState.h"
#include "ZozavBLEManagerEvent.h"

#include <QObject>
#include <QString>

#include <optional>

// What the views read of the amp side's progress and trouble: the state that
// only the reducer changes, and the text of the last failure.  Every part of
// the amp side raises its events and reports its failures here.  Both notify
// only on a real change.  Main thread only.
class ManagerStatus : public QObject
{
    Q_OBJECT

public:
    explicit ManagerStatus(QObject *parent = nullptr);

    const ManagerState &state() const { return m_state; }
    // The event step: the state becomes ManagerState::reduce(state, event).
    void apply(const ZozavBLEManagerEvent &event);
    void applyConnection(const ZozavBLEConnectionEvent &event)
    {
        apply(ZozavBLEManagerEvent::connection(event));
    }

    // Kept across the end of a link, so the views can still show why it ended.
    const std::optional<QString> &lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString> &error);

signals:
    void stateChanged();
    void lastErrorChanged();

private:
    ManagerState m_state = ManagerState::initial();
    std::optional<QString> m_lastError;
};
