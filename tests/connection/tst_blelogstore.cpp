// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BLELogStore.h"
#include "ManualClock.h"
#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <ctime>

namespace {

// Bound for waiting on the worker thread.
constexpr int workerTimeoutMs = 5000;

// Builds a "connection" entry stamped 2026-03-05 14:07:21.503 UTC, so an entry that keeps this
// time gives a known line; fields default to none.
BLELogStore::Entry entry(const QString &event, QMap<QString, QString> fields = {})
{
    return { QStringLiteral("connection"), event, std::move(fields),
        QDateTime(QDate(2026, 3, 5), QTime(14, 7, 21, 503), Qt::UTC) };
}

// Returns the marker "<missing>" when the file cannot be opened, so a comparison against expected
// bytes fails with a readable value rather than an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Writes a placeholder line and backdates the file; the flush comes before setFileTime so buffered
// data is not written after the time is set, which would move the modification time to now.
void makeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("old\n");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The quoted parts are literal text in the date format, so 2026-03-05 becomes ble-2026-03-05.log.
QString dayName(const QDate &day)
{
    return day.toString(QStringLiteral("'ble-'yyyy-MM-dd'.log'"));
}

} // namespace

class BLELogStoreTest : public QObject
{
    Q_OBJECT
private:
    TestSettings m_settings;
    QTemporaryDir m_root;
    QString m_logs;

private slots:
    void init()
    {
        m_settings.clear();
        // Each test gets its own folder under one temporary root, named after the test function;
        // the Logs folder itself is left for the store to create.
        m_logs = m_root.path() + u'/' + QString::fromLatin1(QTest::currentTestFunction())
            + QStringLiteral("/Logs");
    }

    void writesLinesToTheLocalDayFile()
    {
        // Late evening here (UTC-5) is already the next day in UTC: the file
        // takes the local date, the line keeps the entry's own UTC time.
        const QDate today = QDate::currentDate();
        ManualClock clock(QDateTime(today, QTime(23, 30)));
        // The last argument turns the store on; disabledStoreCreatesNothing passes false.
        BLELogStore store(clock, m_logs, true);
        QSignalSpy finished(&store, &BLELogStore::appendFinished);
        QThread *deliveredOn = nullptr;
        // Records the thread the signal arrives on, to show it reaches this test's thread even
        // though the writing happens on the store's worker.
        connect(&store, &BLELogStore::appendFinished, this, [&] { deliveredOn = QThread::currentThread(); });

        BLELogStore::Entry first = entry(QStringLiteral("ready"),
            { { QStringLiteral("model"), QStringLiteral("Zozav 2") },
                { QStringLiteral("amp"), QStringLiteral("amp_12b9377cbe7e") } });
        // Only the first entry takes the clock's time; the second keeps the fixed time from
        // entry(), so the file holds one line of each kind.
        first.timestamp = clock.currentDateTime();
        store.append(first);
        store.append(
            entry(QStringLiteral("disconnected"), { { QStringLiteral("reason"), QStringLiteral("clean") } }));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, workerTimeoutMs);
        // The signal's argument reports whether the line was written;
        // unusableFolderDropsTheEntryQuietly shows the false case.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(deliveredOn, QThread::currentThread());

        const QString path = m_logs + u'/' + dayName(today);
        QCOMPARE(store.logFileURL(clock.currentDateTime()), path);
        // Worked: the clock reads today 23:30 at UTC-5, which is 04:30 UTC on the next day, hence
        // addDays(1) and T04:30:00.000Z. Fields come out sorted by key (amp before model), and the
        // space in "Zozav 2" is written as an underscore.
        const QByteArray expected = '[' + today.addDays(1).toString(Qt::ISODate).toLatin1()
            + "T04:30:00.000Z] category=connection event=ready amp=amp_12b9377cbe7e model=Zozav_2\n"
              "[2026-03-05T14:07:21.503Z] category=connection event=disconnected reason=clean\n";
        QCOMPARE(readAll(path), expected);
        // Both lines went to one file although their UTC dates differ, because the file follows
        // the clock's local date, not each entry's timestamp.
        QCOMPARE(QDir(m_logs).entryList(QDir::Files), QStringList { dayName(today) });
    }

    void dayFileNames()
    {
        ManualClock clock;
        BLELogStore store(clock, m_logs, true);
        QCOMPARE(store.logFileURL(QDateTime(QDate(2026, 3, 5), QTime(0, 0))),
            m_logs + QStringLiteral("/ble-2026-03-05.log"));
        // Years below 1000 are zero-padded to four digits.
        QCOMPARE(store.logFileURL(QDateTime(QDate(987, 12, 31), QTime(23, 59, 59))),
            m_logs + QStringLiteral("/ble-0987-12-31.log"));
        // 02:00 UTC is still the evening before at UTC-5.
        QCOMPARE(store.logFileURL(QDateTime(QDate(2026, 3, 6), QTime(2, 0), Qt::UTC)),
            m_logs + QStringLiteral("/ble-2026-03-05.log"));
    }

    void keepsOrderAndFinishesQueuedWritesOnDestruction()
    {
        ManualClock clock(QDateTime::currentDateTime());
        QString path;
        QByteArray expected;
        {
            BLELogStore store(clock, m_logs, true);
            path = store.logFileURL(clock.currentDateTime());
            for (int i = 0; i < 40; ++i) {
                const BLELogStore::Entry e = entry(
                    QStringLiteral("chunk_sent"), { { QStringLiteral("remaining"), QString::number(i) } });
                // Expected bytes come from formattedLine plus a newline, so this test checks order
                // and completeness, not the line format.
                expected += e.formattedLine().toUtf8() + '\n';
                store.append(e);
            }
        }
        // The store was destroyed at the end of the block, so all 40 queued lines must already be
        // on disk, in append order.
        QCOMPARE(readAll(path), expected);
    }

    void prunesToTwentyDayFilesAndLeavesOtherFilesAlone()
    {
        const QDateTime now = QDateTime::currentDateTime();
        ManualClock clock(now);
        BLELogStore store(clock, m_logs, true);
        QVERIFY(QDir().mkpath(m_logs));

        // 25 day files younger than 14 days, today's among them; the
        // modification times put them in the order of their days.
        QStringList days;
        // Worked: file i is dated i days back and modified i+1 hours ago, so today's file is
        // newest and the one 24 days back oldest; keeping 20 leaves days[0] to days[19].
        for (int i = 0; i < 25; ++i) {
            days << dayName(now.date().addDays(-i));
            makeFile(m_logs + u'/' + days.last(), now.addSecs(-3600 * (i + 1)));
        }
        // None of these is a visible file named ble-….log, and all of them stay even though they
        // are 30 days old.
        const QStringList untouched = { QStringLiteral("ble-notes.txt"), QStringLiteral("api-2026-01-01.log"),
            QStringLiteral("ble-2026-01-01.log.bak"), QStringLiteral(".ble-hidden.log") };
        for (const QString &name : untouched)
            makeFile(m_logs + u'/' + name, now.addDays(-30));
        // Named like a log file but not a day, and older than every day file; it is expected to be
        // gone.
        makeFile(m_logs + QStringLiteral("/ble-stale.log"), now.addDays(-15));

        QSignalSpy finished(&store, &BLELogStore::appendFinished);
        // Pruning is checked only after this append finishes, so it must have run as part of the
        // store's work for the append.
        store.append(entry(QStringLiteral("ready")));
        QVERIFY(finished.wait(workerTimeoutMs));
        QCOMPARE(finished.at(0).at(0).toBool(), true);

        // Hidden is included so the survival of .ble-hidden.log is checked too.
        const QStringList left = QDir(m_logs).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QStringList expected = days.mid(0, 20) + untouched;
        expected.sort();
        QCOMPARE(left, expected);
        // Today's file keeps its placeholder and gains the new line at its end.
        QVERIFY(readAll(m_logs + u'/' + days.first()).endsWith("event=ready\n"));
    }

    void disabledStoreCreatesNothing()
    {
        ManualClock clock;
        BLELogStore store(clock, m_logs, false);
        QSignalSpy finished(&store, &BLELogStore::appendFinished);
        store.append(entry(QStringLiteral("ready")));
        // Neither the Logs folder nor the per-test folder above it is created while the store is
        // off.
        QVERIFY(!QFileInfo::exists(m_logs));
        QVERIFY(!QFileInfo::exists(QFileInfo(m_logs).path()));
        // Gives any queued appendFinished a chance to be delivered before counting.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0); // nothing was queued
    }

    void settingIsReadOnceAtConstruction()
    {
        ManualClock clock(QDateTime::currentDateTime());
        {
            // Absent means off, and turning it on later does not matter.
            BLELogStore store(clock, QSettings(), m_logs);
            QVERIFY(!store.isEnabled());
            QSettings().setValue(QStringLiteral("persistentLoggingEnabled"), true);
            QVERIFY(!store.isEnabled());
            store.append(entry(QStringLiteral("ready")));
            QVERIFY(!QFileInfo::exists(m_logs));
        }
        // This store is built after the setting became true, so it is on, and turning the setting
        // off again does not stop it from writing.
        BLELogStore store(clock, QSettings(), m_logs);
        QVERIFY(store.isEnabled());
        QSettings().setValue(QStringLiteral("persistentLoggingEnabled"), false);
        QSignalSpy finished(&store, &BLELogStore::appendFinished);
        store.append(entry(QStringLiteral("ready")));
        QVERIFY(finished.wait(workerTimeoutMs));
        QVERIFY(QFileInfo::exists(store.logFileURL(clock.currentDateTime())));
    }

    void defaultFolderIsTheSharedLogsFolder()
    {
        ManualClock clock;
        // An empty folder argument falls back to the Logs folder under the application data
        // location.
        BLELogStore store(clock, {}, false);
        QCOMPARE(store.logsDirectory(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Logs"));
    }

    void unusableFolderDropsTheEntryQuietly()
    {
        // A plain file where the folder should be.
        QVERIFY(QDir().mkpath(QFileInfo(m_logs).path()));
        // A plain file now sits at the store's folder path, so the folder cannot be created there.
        makeFile(m_logs, QDateTime::currentDateTime());
        ManualClock clock(QDateTime::currentDateTime());
        BLELogStore store(clock, m_logs, true);
        QSignalSpy finished(&store, &BLELogStore::appendFinished);
        store.append(entry(QStringLiteral("ready")));
        QVERIFY(finished.wait(workerTimeoutMs));
        // The failure comes back only through the signal's argument, and the placeholder file is
        // left as it was.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(readAll(m_logs), QByteArray("old\n"));
    }
};

int main(int argc, char **argv)
{
    // A fixed zone five hours behind UTC, without daylight saving, so that
    // local and UTC dates differ in the evening.
    qputenv("TZ", "XST5");
    // Makes the C runtime read the new TZ before QCoreApplication starts and any local date is
    // computed.
    tzset();
    QCoreApplication app(argc, argv);
    BLELogStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_blelogstore.moc"
