// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The amp side's status and diagnostic log on their own: the state changed
// only through the reducer and the last error, each notifying on a real
// change only; and the fields every log event carries while an amp is held.
#include "BLELogFields.h"
#include "ManagerStatus.h"
#include "ManualClock.h"
#include "RecordingLogStore.h"
#include "ZozavEventLog.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    void statusNotifiesOnlyRealChanges()
    {
        ManagerStatus status;
        QSignalSpy stateChanged(&status, &ManagerStatus::stateChanged);
        QSignalSpy errorChanged(&status, &ManagerStatus::lastErrorChanged);
        status.applyConnection(ZozavBLEConnectionEvent::scanStarted());
        status.applyConnection(ZozavBLEConnectionEvent::scanStarted());
        QVERIFY(status.state().connection.isScanning());
        QCOMPARE(stateChanged.size(), 1);
        // An event that does not apply leaves the state as it is.
        status.apply(ZozavBLEManagerEvent::toneSendDispatched());
        QCOMPARE(stateChanged.size(), 1);

        status.setLastError(u"Connection failed"_s);
        status.setLastError(u"Connection failed"_s);
        QCOMPARE(errorChanged.size(), 1);
        // The end of a link keeps the error for the views.
        status.applyConnection(ZozavBLEConnectionEvent::disconnected());
        QCOMPARE(status.lastError(), std::optional<QString>(u"Connection failed"_s));
        status.setLastError(std::nullopt);
        QCOMPARE(errorChanged.size(), 2);
    }

    void eventsCarryTheAmpHeldUnlessTheyNameOne()
    {
        ManualClock clock;
        RecordingLogStore store(clock);
        ZozavEventLog log(clock, &store);
        const QString amp = u"C0:FF:EE:00:00:02"_s;
        log.logEvent(u"connection"_s, u"discovered"_s, { { u"name"_s, u"Zozav 2"_s } });
        log.setLinkedAmp(amp, ZozavAmpModel::Zozav2);
        clock.advance(2.0);
        log.logEvent(u"transfer"_s, u"upload_started"_s, { { u"mode"_s, u"chunk_acked"_s } });
        log.logEvent(u"connection"_s, u"disconnected"_s, { { u"amp"_s, u"amp_other"_s } });
        log.setLinkedAmp(std::nullopt, ZozavAmpModel::Unknown);
        log.logEvent(u"gatt"_s, u"services_discovered"_s);

        const QList<BLELogStore::Entry> entries = store.entries();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).fields, (QMap<QString, QString> { { u"name"_s, u"Zozav 2"_s } }));
        QCOMPARE(entries.at(1).category, u"transfer"_s);
        QCOMPARE(entries.at(1).fields,
            (QMap<QString, QString> { { u"mode"_s, u"chunk_acked"_s },
                { u"amp"_s, BLELogFields::anonymizedAmpID(amp) }, { u"model"_s, u"Zozav 2"_s } }));
        QCOMPARE(entries.at(1).timestamp, clock.currentDateTime());
        QCOMPARE(entries.at(2).fields.value(u"amp"_s), u"amp_other"_s);
        QCOMPARE(entries.at(2).fields.value(u"model"_s), u"Zozav 2"_s);
        QVERIFY(entries.at(3).fields.isEmpty());

        // Without a store nothing is written, and nothing fails.
        ZozavEventLog silent(clock, nullptr);
        silent.setLinkedAmp(amp, ZozavAmpModel::Zozav2);
        silent.logEvent(u"gatt"_s, u"ready"_s);
        QCOMPARE(store.entries().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
