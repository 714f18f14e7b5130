// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

// Whether the amp is in step with what the application sent: a parameter
// check that finds a mismatch, or a tone upload that fails after its
// retries, makes the link desynced and starts the count of clean operations
// again; three clean operations in a row make it healthy again.  Each value
// notifies only on a real change.
class ZozavConnectionHealth : public QObject
{
    Q_OBJECT

public:
    // Clean operations in a row that make a desynced link healthy.
    static constexpr int cleanOpsToRecover = 3;

    explicit ZozavConnectionHealth(QObject *parent = nullptr);

    bool isDesynced() const { return m_desynced; }
    int consecutiveCleanOps() const { return m_consecutiveCleanOps; }

    void markDesynced();
    void markCleanOp();
    // A new link starts healthy.
    void reset();

signals:
    void desyncedChanged();
    void consecutiveCleanOpsChanged();

private:
    void setDesynced(bool desynced);
    void setConsecutiveCleanOps(int count);

    bool m_desynced = false;
    int m_consecutiveCleanOps = 0;
};
