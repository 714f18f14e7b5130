// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The GATT set-up on its own, against a simulated amp's peripheral on
// virtual time: what is kept, logged and subscribed, when the state becomes
// connected, which failure ends the link, and what a change of notification
// state means.
#include "ManagerStatus.h"
#include "ManualClock.h"
#include "RecordingLogStore.h"
#include "SimulatedEventQueue.h"
#include "SimulatedPeripheral.h"
#include "ZozavEventLog.h"
#include "ZozavGattSetUp.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Members are built in declaration order, and gatt needs status and log, which come before it. The
// constructor opens the peripheral's link and marks the remembered amp "Stage amp" as available.
// Its name is then carried into the connected state that the tests expect.
struct Fixture
{
    ManualClock clock;
    RecordingLogStore store { clock };
    ZozavEventLog log { clock, &store };
    ManagerStatus status;
    ZozavGattSetUp gatt { status, log };
    std::shared_ptr<SimulatedEventQueue> events = std::make_shared<SimulatedEventQueue>(clock);
    std::shared_ptr<SimulatedPeripheral> peripheral;

    // The default layout is a complete amp. Each failure row removes one part of it.
    explicit Fixture(SimulatedGattLayout layout = {})
    {
        peripheral = std::make_shared<SimulatedPeripheral>(
            events, u"C0:FF:EE:00:00:71"_s, u"Zozav 40"_s, nullptr, std::move(layout));
        peripheral->openLink();
        status.applyConnection(ZozavBLEConnectionEvent::savedAmpAvailable(u"Stage amp"_s));
    }

    // Runs discovery as the platform reports it; the first failure, if any.
    std::optional<QString> discover()
    {
        // Discovery takes a short step of virtual time so the simulated queue can deliver the
        // platform's report before the handler reads it.
        peripheral->discoverServices();
        clock.advance(0.01);
        // The helper stops at the first failure, so no later service is handled after one has
        // failed.
        if (std::optional<QString> failure = gatt.handleServicesDiscovered(*peripheral))
            return failure;
        clock.advance(0.01);
        // This loop is reached only when service discovery reported no failure. In the "no service
        // list" row, that earlier call fails first.
        for (const ZozavGattServiceRef &service : *peripheral->services()) {
            if (std::optional<QString> failure = gatt.handleCharacteristicsDiscovered(*peripheral, service))
                return failure;
        }
        return std::nullopt;
    }

    // Returns the field from the first "gatt" entry of that event. If no such entry exists, it
    // returns an empty string.
    QString logged(const QString &event, const QString &field) const
    {
        const auto entries = store.named(u"gatt"_s, event);
        return entries.isEmpty() ? QString() : entries.constFirst().fields.value(field);
    }
};

// Makes a notify characteristic on its own, with its notifying flag already set, so
// handleNotificationState can be called without running discovery.
ZozavGattCharacteristicRef characteristic(const QString &uuid, bool notifying)
{
    auto made = std::make_shared<ZozavGattCharacteristic>(uuid, ZozavGattCharacteristic::Notify);
    made->setNotifying(notifying);
    return made;
}

} // namespace

class TestGattSetUp : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheAmpsCharacteristicsAndLogsThePublicOnes();
    void aSetUpThatCannotCarryMessagesFails_data();
    void aSetUpThatCannotCarryMessagesFails();
    void notificationsDecideReadiness_data();
    void notificationsDecideReadiness();
};

void TestGattSetUp::keepsTheAmpsCharacteristicsAndLogsThePublicOnes()
{
    Fixture f;
    QVERIFY(!f.discover());
    QCOMPARE(f.gatt.writeCharacteristic()->uuid(), u"FFC1"_s);
    QCOMPARE(f.gatt.notifyCharacteristic()->uuid(), u"FFC2"_s);
    // The remembered amp's name stays.
    QCOMPARE(f.status.state().connection, ZozavConnectionState::connected(u"Stage amp"_s));

    // Only the two public services are counted and listed, joined by commas. The amp's own service
    // is left out.
    QCOMPARE(f.logged(u"services_discovered"_s, u"public_service_count"_s), u"2"_s);
    QCOMPARE(f.logged(u"services_discovered"_s, u"public_services"_s), u"180A,180F"_s);
    // One "characteristics_discovered" entry is logged per public service. The amp service's
    // characteristics are not logged.
    const auto characteristics = f.store.named(u"gatt"_s, u"characteristics_discovered"_s);
    QCOMPARE(characteristics.size(), 2);
    QCOMPARE(characteristics.at(0).fields.value(u"service_uuid"_s), u"180A"_s);
    QCOMPARE(characteristics.at(1).fields.value(u"public_characteristics"_s), u"2A19"_s);

    // "FFC2" and "FFCA" are subscribed.
    f.clock.advance(0.01);
    QVERIFY(f.gatt.notifyCharacteristic()->isNotifying());

    // A second report of the same characteristics raises no event.
    QSignalSpy stateChanged(&f.status, &ManagerStatus::stateChanged);
    // A repeated report must neither fail nor change the connection state again.
    for (const ZozavGattServiceRef &service : *f.peripheral->services())
        QVERIFY(!f.gatt.handleCharacteristicsDiscovered(*f.peripheral, service));
    QCOMPARE(stateChanged.size(), 0);

    // After reset(), neither characteristic is held any more.
    f.gatt.reset();
    QVERIFY(!f.gatt.writeCharacteristic());
    QVERIFY(!f.gatt.notifyCharacteristic());
}

// The fault number selects which one part of the layout is missing. Faults 0 and 1 fail at the
// service step, and faults 2 to 4 fail at the characteristics step.
void TestGattSetUp::aSetUpThatCannotCarryMessagesFails_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("failure");
    QTest::newRow("no service list") << 0 << u"Zozav service not found"_s;
    QTest::newRow("no amp service") << 1 << u"Zozav service not found"_s;
    QTest::newRow("no characteristic list") << 2 << u"No characteristics found"_s;
    QTest::newRow("no write characteristic") << 3 << u"No characteristics found"_s;
    QTest::newRow("no notify characteristic") << 4 << u"No characteristics found"_s;
}

void TestGattSetUp::aSetUpThatCannotCarryMessagesFails()
{
    QFETCH(int, fault);
    QFETCH(QString, failure);
    // Each fault changes exactly one layout field, and every other field keeps the value of a
    // complete amp.
    SimulatedGattLayout layout;
    layout.servicesMissing = fault == 0;
    layout.zozavService = fault != 1;
    layout.zozavCharacteristicsMissing = fault == 2;
    layout.writeCharacteristic = fault != 3;
    layout.notifyCharacteristic = fault != 4;
    Fixture f(layout);
    QCOMPARE(f.discover(), std::optional<QString>(failure));
    QVERIFY(!f.status.state().connection.isConnected());
    // Logged even without a service list.
    QCOMPARE(f.logged(u"services_discovered"_s, u"public_service_count"_s), fault == 0 ? u"0"_s : u"2"_s);
    // With no service list at all, the list of public services is logged as "none" rather than as
    // an empty string.
    if (fault == 0)
        QCOMPARE(f.logged(u"services_discovered"_s, u"public_services"_s), u"none"_s);
}

// Only FFC2 decides readiness. Notifying on it means ready. An error means failed, with the error
// text behind "Notification setup failed: ". A refusal without an error means failed with no error
// text. FFCA is ignored in every state and logs nothing.
void TestGattSetUp::notificationsDecideReadiness_data()
{
    using Kind = ZozavGattSetUp::NotificationOutcome::Kind;
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("notifying");
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<std::optional<QString>>("lastError");
    QTest::addColumn<QString>("logged"); // "connection" event, with its "reason"
    const std::optional<QString> none;
    QTest::newRow("ready") << u"FFC2"_s << true << none << Kind::ready << none << u"ready"_s;
    QTest::newRow("error") << u"FFC2"_s << false << std::optional(u"Insufficient encryption"_s)
                           << Kind::failed
                           << std::optional(u"Notification setup failed: Insufficient encryption"_s)
                           << u"notify_unavailable error"_s;
    QTest::newRow("refused") << u"FFC2"_s << false << none << Kind::failed << none
                             << u"notify_unavailable disabled"_s;
    QTest::newRow("second service, error")
        << u"FFCA"_s << false << std::optional(u"Busy"_s) << Kind::ignored << none << QString();
    QTest::newRow("second service, ready") << u"FFCA"_s << true << none << Kind::ignored << none << QString();
}

void TestGattSetUp::notificationsDecideReadiness()
{
    using Kind = ZozavGattSetUp::NotificationOutcome::Kind;
    QFETCH(QString, uuid);
    QFETCH(bool, notifying);
    QFETCH(std::optional<QString>, error);
    QFETCH(Kind, kind);
    QFETCH(std::optional<QString>, lastError);
    QFETCH(QString, logged);
    Fixture f;
    // The characteristic is passed directly, so the outcome depends only on its UUID, its
    // notifying flag and the error.
    const ZozavGattSetUp::NotificationOutcome outcome
        = f.gatt.handleNotificationState(characteristic(uuid, notifying), error);
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.lastError, lastError);
    QStringList events;
    for (const BLELogStore::Entry &entry : f.store.entries()) {
        // Every entry written here must be a "connection" event.
        QCOMPARE(entry.category, u"connection"_s);
        // The text is trimmed so that an event without a reason, such as "ready", compares as the
        // event name alone.
        events.append((entry.event + u' ' + entry.fields.value(u"reason"_s)).trimmed());
    }
    // An empty expected value means that no entry may be logged at all.
    QCOMPARE(events, logged.isEmpty() ? QStringList() : QStringList { logged });
}

QTEST_GUILESS_MAIN(TestGattSetUp)
#include "tst_gattsetup.moc"
