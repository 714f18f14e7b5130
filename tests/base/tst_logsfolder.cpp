// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogsFolder.h"
#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates `name` in `folder` with the given modification time.
void makeFile(const QString &folder, const QString &name, const QDateTime &modified)
{
    QFile file(folder + u'/' + name);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    file.write("x\n");
    QVERIFY(file.flush()); // a later flush would stamp the time again
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Lists every plain file in folder, hidden ones included, sorted by name, so results can be
// compared with an exact, ordered list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class LogsFolderTest : public QObject
{
    Q_OBJECT
private:
    // Held for the lifetime of the test object, so it is in place for every test function below.
    TestSettings m_settings;

private slots:
    void defaultFolderIsTheDataFolderPlusLogs()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(!data.isEmpty());
        QCOMPARE(LogsFolder::defaultLogsDirectory(), data + QStringLiteral("/Logs"));
    }

    void createMakesParentsAndAcceptsAnExistingFolder()
    {
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/a/b/Logs");
        QVERIFY(LogsFolder::createLogsDirectory(folder));
        QVERIFY(QFileInfo(folder).isDir());
        // A second call on the folder that now exists still succeeds.
        QVERIFY(LogsFolder::createLogsDirectory(folder));

        // A file in the way is a failure with a reason.
        const QString blocked = root.path() + QStringLiteral("/file");
        makeFile(root.path(), QStringLiteral("file"), QDateTime::currentDateTime());
        QString error;
        // On failure the optional error argument is filled with a reason.
        QVERIFY(!LogsFolder::createLogsDirectory(blocked, &error));
        QVERIFY(!error.isEmpty());
        // A path beneath an existing file fails as well; the error argument is left out here.
        QVERIFY(!LogsFolder::createLogsDirectory(blocked + QStringLiteral("/Logs")));
    }

    void pruneKeepsTheNewestTwentyOfEveryLog()
    {
        QTemporaryDir root;
        const QDateTime now = QDateTime::currentDateTime();
        // 25 logs of both kinds, all inside the retention period.
        for (int i = 0; i < 25; ++i) {
            // Odd i gives api-NN.log and even i gives ble-NN.log, zero-padded to two digits; file
            // i is i+1 hours old, so lower numbers are newer.
            const QString name = (i % 2 ? QStringLiteral("api-%1.log") : QStringLiteral("ble-%1.log"))
                                     .arg(i, 2, 10, QLatin1Char('0'));
            makeFile(root.path(), name, now.addSecs(-3600 * (i + 1)));
        }
        makeFile(root.path(), QStringLiteral("notes.txt"), now.addDays(-40));
        makeFile(root.path(), QStringLiteral("archive.log.gz"), now.addDays(-40));
        makeFile(root.path(), QStringLiteral(".hidden.log"), now.addDays(-40));

        QVERIFY(LogsFolder::pruneOldLogs(root.path(), now));

        const QStringList left = filesIn(root.path());
        for (int i = 0; i < 25; ++i) {
            const QString name = (i % 2 ? QStringLiteral("api-%1.log") : QStringLiteral("ble-%1.log"))
                                     .arg(i, 2, 10, QLatin1Char('0'));
            // Files 0 to 19 stay and 20 to 24 go: 10 ble and 10 api logs remain, so the cap of
            // twenty counts both prefixes together, not each one separately.
            QCOMPARE(left.contains(name), i < 20);
        }
        // Files outside the log naming, another extension, a .log.gz or a dot-file, survive even
        // at 40 days old.
        QVERIFY(left.contains(QStringLiteral("notes.txt")));
        QVERIFY(left.contains(QStringLiteral("archive.log.gz")));
        QVERIFY(left.contains(QStringLiteral(".hidden.log")));
    }

    void pruneDeletesFilesPastTheRetentionPeriod()
    {
        QTemporaryDir root;
        const QDateTime now = QDateTime::currentDateTime();
        // The cut falls at fourteen days: a minute past it is deleted, a minute short of it is
        // kept, and old.txt stays at 100 days because it is not a log.
        makeFile(root.path(), QStringLiteral("ble-old.log"), now.addDays(-15));
        makeFile(root.path(), QStringLiteral("api-old.log"), now.addDays(-14).addSecs(-60));
        makeFile(root.path(), QStringLiteral("ble-recent.log"), now.addDays(-14).addSecs(60));
        makeFile(root.path(), QStringLiteral("old.txt"), now.addDays(-100));

        QVERIFY(LogsFolder::pruneOldLogs(root.path(), now));
        QCOMPARE(filesIn(root.path()),
            (QStringList { QStringLiteral("ble-recent.log"), QStringLiteral("old.txt") }));
    }

    void prefixRuleLeavesOtherLogsAlone()
    {
        QTemporaryDir root;
        const QDateTime now = QDateTime::currentDateTime();
        makeFile(root.path(), QStringLiteral("ble-old.log"), now.addDays(-30));
        makeFile(root.path(), QStringLiteral("api-old.log"), now.addDays(-30));
        for (int i = 0; i < 3; ++i)
            makeFile(root.path(), QStringLiteral("ble-%1.log").arg(i), now.addSecs(-60 * i));

        // With only the ble- prefix and a cap of two, ble-2 (the third newest) and ble-old go,
        // while api-old stays although it is 30 days old.
        LogsFolder::PruneRule rule;
        rule.namePrefix = QStringLiteral("ble-");
        rule.maxLogFiles = 2;
        QVERIFY(LogsFolder::pruneOldLogs(root.path(), now, rule));
        QCOMPARE(filesIn(root.path()),
            (QStringList {
                QStringLiteral("api-old.log"), QStringLiteral("ble-0.log"), QStringLiteral("ble-1.log") }));
    }

    void pruneOfAMissingFolderFails()
    {
        QTemporaryDir root;
        // A folder that does not exist makes pruneOldLogs return false.
        QVERIFY(!LogsFolder::pruneOldLogs(
            root.path() + QStringLiteral("/missing"), QDateTime::currentDateTime()));
        QVERIFY(LogsFolder::pruneOldLogs(root.path(), QDateTime::currentDateTime())); // empty is fine
    }
};

QTEST_GUILESS_MAIN(LogsFolderTest)
#include "tst_logsfolder.moc"
