// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A termination signal ends the event loop like "Quit Ampwright" does, so
// the amp is released on a logout or Ctrl+C too.  A process of its own: the
// test runs the application's event loop to its end.
#include "FakeCredentialStore.h"
#include "ManualClock.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QApplication>
#include <QQmlEngineExtensionPlugin>
#include <QTest>
#include <QTimer>

#include <csignal>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

class TerminationTest : public QObject
{
    Q_OBJECT

private slots:
    void sigtermReleasesTheAmp()
    {
        TestSettings settings;
        const QString ampId = u"5C:F2:86:40:00:01"_s;
        ZozavApp::Parts parts;
        auto clock = std::make_unique<ManualClock>();
        ManualClock &manual = *clock;
        auto central = std::make_unique<SimulatedCentral>(manual);
        SimulatedCentral &simulated = *central;
        simulated.addAmp(ampId, u"Zozav 40"_s, -61);
        parts.clock = std::move(clock);
        parts.central = std::move(central);
        parts.credentials = std::make_unique<FakeCredentialStore>();
        parts.environment = QHash<QString, QString> {};
        ZozavApp app(std::move(parts));

        ZozavBLEManager &ble = app.ble();
        ble.startScanning();
        manual.advance(0.05);
        QCOMPARE(ble.discoveredDevices().size(), 1);
        ble.connect(ble.discoveredDevices().constFirst());
        manual.advance(1.0);
        QVERIFY(ble.state().connection.isConnected());
        QVERIFY(simulated.isConnectionOpen(ampId));

        std::raise(SIGTERM);
        // A guard in case the signal never arrives.
        bool timedOut = false;
        QTimer::singleShot(5000, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
        manual.advance(0.1);
        QVERIFY(!ble.state().connection.isConnected());
        QVERIFY(!simulated.isConnectionOpen(ampId));
    }
};

QTEST_MAIN(TerminationTest)
#include "tst_termination.moc"
