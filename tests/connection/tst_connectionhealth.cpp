// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Connection health on its own: desynced at once, healthy again after three
// clean operations in a row, healthy and at zero after a reset, and
// observers told only of real changes.
#include "ZozavConnectionHealth.h"

#include <QSignalSpy>
#include <QtTest>

class TestConnectionHealth : public QObject
{
    Q_OBJECT

private slots:
    void healthReturnsAfterThreeCleanOperations()
    {
        ZozavConnectionHealth health;
        QSignalSpy healthChanged(&health, &ZozavConnectionHealth::desyncedChanged);
        QSignalSpy countChanged(&health, &ZozavConnectionHealth::consecutiveCleanOpsChanged);
        health.markCleanOp();
        QVERIFY(!health.isDesynced());
        QCOMPARE(health.consecutiveCleanOps(), 1);

        health.markDesynced();
        health.markDesynced();
        QVERIFY(health.isDesynced());
        QCOMPARE(health.consecutiveCleanOps(), 0);
        QCOMPARE(healthChanged.size(), 1);
        health.markCleanOp();
        health.markCleanOp();
        QVERIFY(health.isDesynced());
        QCOMPARE(health.consecutiveCleanOps(), 2);
        health.markCleanOp();
        QVERIFY(!health.isDesynced());
        QCOMPARE(healthChanged.size(), 2);
        // A fourth goes on counting and changes nothing else.
        health.markCleanOp();
        QCOMPARE(health.consecutiveCleanOps(), 4);
        QCOMPARE(healthChanged.size(), 2);
        QCOMPARE(countChanged.size(), 6);

        health.markDesynced();
        health.reset();
        QVERIFY(!health.isDesynced());
        QCOMPARE(health.consecutiveCleanOps(), 0);
        const qsizetype changes = healthChanged.size() + countChanged.size();
        health.reset();
        QCOMPARE(healthChanged.size() + countChanged.size(), changes);
    }
};

QTEST_GUILESS_MAIN(TestConnectionHealth)
#include "tst_connectionhealth.moc"
