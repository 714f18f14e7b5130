// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which hosts are this machine.
#include "LoopbackHost.h"
#include "LoopbackHostCases.h"

#include <QTest>
#include <QUrl>

// Rows come from addLoopbackHostRows, giving an address column and the expected local result.
class TestLoopbackHost : public QObject
{
    Q_OBJECT

private slots:
    void matches_data() { addLoopbackHostRows(); }

    void matches()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        // The address goes into a URL and is read back through host(), so the matcher sees the
        // form QUrl gives.
        const QUrl url(QStringLiteral("http://%1:9/").arg(address));
        QVERIFY(url.isValid());
        QCOMPARE(LoopbackHost::matches(url.host()), local);
    }

    void noHostIsNotLocal() { QVERIFY(!LoopbackHost::matches(QString())); }
};

QTEST_GUILESS_MAIN(TestLoopbackHost)
#include "tst_loopbackhost.moc"
