// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavConnectionHealth.h"

ZozavConnectionHealth::ZozavConnectionHealth(QObject *parent)
    : QObject(parent)
{
}

// Zeroes the count even when already desynced, so recovery always needs a fresh run.
void ZozavConnectionHealth::markDesynced()
{
    setDesynced(true);
    setConsecutiveCleanOps(0);
}

void ZozavConnectionHealth::markCleanOp()
{
    // The count keeps rising while healthy. From desynced, three clean operations take it 1, 2, 3,
    // and it becomes healthy at the third. A fourth only makes it 4.
    setConsecutiveCleanOps(m_consecutiveCleanOps + 1);
    if (m_consecutiveCleanOps >= cleanOpsToRecover)
        setDesynced(false);
}

// Both setters emit only if the value actually changes.
void ZozavConnectionHealth::reset()
{
    setDesynced(false);
    setConsecutiveCleanOps(0);
}

void ZozavConnectionHealth::setDesynced(bool desynced)
{
    if (m_desynced == desynced)
        return;
    m_desynced = desynced;
    emit desyncedChanged();
}

void ZozavConnectionHealth::setConsecutiveCleanOps(int count)
{
    if (m_consecutiveCleanOps == count)
        return;
    m_consecutiveCleanOps = count;
    emit consecutiveCleanOpsChanged();
}
