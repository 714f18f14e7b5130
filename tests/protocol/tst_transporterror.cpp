// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DebugLogger.h"
#include "ZozavTransportError.h"

#include <QSignalSpy>
#include <QTest>

// The test class covers how transport errors describe themselves, how they compare, and how the
// debug logger reports changes to its stdout mirroring.
class TestTransportError : public QObject
{
    Q_OBJECT

private slots:
    void descriptions_data();
    void descriptions();
    void equality();
    void loggerNotifiesOnlyOnChange();
};

// Each row pairs an error built by a factory with the exact text errorDescription must return. The
// empty-message row expects connectionFailed to hand back an empty message unchanged rather than
// some default text.
void TestTransportError::descriptions_data()
{
    QTest::addColumn<ZozavTransportError>("error");
    QTest::addColumn<QString>("description");

    QTest::newRow("connection failed")
        << ZozavTransportError::connectionFailed("Connection failed") << "Connection failed";
    QTest::newRow("service not found")
        << ZozavTransportError::connectionFailed("Zozav service not found") << "Zozav service not found";
    QTest::newRow("empty message") << ZozavTransportError::connectionFailed("") << "";
    QTest::newRow("bluetooth unavailable")
        << ZozavTransportError::bluetoothUnavailable() << "Bluetooth is not available";
    QTest::newRow("in progress") << ZozavTransportError::connectionInProgress()
                                 << "A Zozav connection is already in progress";
    QTest::newRow("not connected") << ZozavTransportError::notConnected()
                                   << "Zozav transport is not connected";
}

void TestTransportError::descriptions()
{
    // QFETCH looks up columns by name and type, so these must match the addColumn calls in
    // descriptions_data or the test fails at run time.
    QFETCH(ZozavTransportError, error);
    QFETCH(QString, description);
    QCOMPARE(error.errorDescription(), description);
}

void TestTransportError::equality()
{
    using E = ZozavTransportError;
    // Two connectionFailed errors compare equal only when their messages match. Errors of
    // different kinds differ even when neither carries a message.
    QVERIFY(E::connectionFailed("a") == E::connectionFailed("a"));
    QVERIFY(E::connectionFailed("a") != E::connectionFailed("b"));
    QVERIFY(E::notConnected() == E::notConnected());
    QVERIFY(E::notConnected() != E::connectionInProgress());
    QVERIFY(E::connectionFailed("") != E::bluetoothUnavailable());
    QCOMPARE(E::connectionFailed("x").kind(), E::Kind::ConnectionFailed);
}

void TestTransportError::loggerNotifiesOnlyOnChange()
{
    // The logger is built with true, which turns on protocol details but leaves stdout mirroring
    // off.
    DebugLogger logger(true);
    QVERIFY(logger.exposesProtocolDetails());
    QVERIFY(!logger.mirrorsToStdout());
    QSignalSpy spy(&logger, &DebugLogger::mirrorsToStdoutChanged);
    // Setting mirroring to the value it already has must emit nothing. Only the switch to true
    // counts as a change.
    logger.setMirrorsToStdout(false);
    QCOMPARE(spy.count(), 0);
    logger.setMirrorsToStdout(true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(logger.mirrorsToStdout());
    // setProperty goes through the Qt property system, so mirrorsToStdout must be a writable
    // property. That change emits the same signal, raising the count to 2.
    QVERIFY(logger.setProperty("mirrorsToStdout", false));
    QCOMPARE(spy.count(), 2);
}

// A QCoreApplication-based main is enough, since nothing here needs a GUI. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestTransportError)
#include "tst_transporterror.moc"
