// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which picture addresses the artwork caches fetch, by where the content
// service runs.
#include "ArtworkAddressRule.h"
#include "LoopbackHostCases.h"

#include <QTest>

// Checks ArtworkAddressRule against two services, one on loopback and one remote over https: which
// picture addresses it permits, which redirects it lets through, and when it allows hosts of this
// machine at all.
class TestArtworkAddressRule : public QObject
{
    Q_OBJECT

private slots:
    // Each row is an address with its expected verdict under a loopback service and under a remote
    // https service. Read across the rows: https to an outside host passes under both; plain http
    // passes only for hosts of this machine, and only under the loopback service; those hosts pass
    // under that service whether over http or https.
    void permits_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("forLocalService");
        QTest::addColumn<bool>("forRemoteService");
        QTest::newRow("https remote") << "https://img.example.com/a.png" << true << true;
        QTest::newRow("http remote") << "http://img.example.com/a.png" << false << false;
        // A private-range address is not a host of this machine, so plain http to it is refused
        // under both rules.
        QTest::newRow("http private range") << "http://10.0.0.5/a.png" << false << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/a.png" << true << false;
        QTest::newRow("https loopback") << "https://127.0.0.1/a.png" << true << false;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3/a.png" << true << false;
        QTest::newRow("http localhost") << "http://LocalHost:9/a.png" << true << false;
        QTest::newRow("http localhost.") << "http://localhost.:9/a.png" << true << false;
        QTest::newRow("https name under localhost") << "https://img.LocalHost/a.png" << true << false;
        QTest::newRow("https name under localhost.") << "https://a.b.localhost./a.png" << true << false;
        QTest::newRow("http 127.0.0.1.") << "http://127.0.0.1.:9/a.png" << true << false;
        // Only localhost as the last label, with or without the trailing dot, counts as local:
        // here it is an ordinary label, and the name merely ending in the letters is a different
        // host, so both are remote and pass over https.
        QTest::newRow("https localhost as a label") << "https://localhost.example.com/a.png" << true << true;
        QTest::newRow("https ending like localhost") << "https://notlocalhost/a.png" << true << true;
        QTest::newRow("http ::1") << "http://[::1]:9/a.png" << true << false;
        QTest::newRow("http mapped loopback") << "http://[::ffff:127.0.0.1]:9/a.png" << true << false;
        // The unspecified addresses of both families are treated as this machine, like loopback.
        QTest::newRow("https 0.0.0.0") << "https://0.0.0.0:9/a.png" << true << false;
        QTest::newRow("https ::") << "https://[::]:9/a.png" << true << false;
        // A scheme other than http or https is refused even for loopback under the loopback
        // service.
        QTest::newRow("ftp loopback") << "ftp://127.0.0.1/a.png" << false << false;
        QTest::newRow("file") << "file:///etc/hostname" << false << false;
        QTest::newRow("no host") << "https:///a.png" << false << false;
    }

    void permits()
    {
        QFETCH(QString, address);
        QFETCH(bool, forLocalService);
        QFETCH(bool, forRemoteService);
        // Both rules are built in every row, so one row checks the same address against both kinds
        // of service.
        const auto local = ArtworkAddressRule::forService(QUrl(QStringLiteral("http://127.0.0.1:5000")));
        const auto remote
            = ArtworkAddressRule::forService(QUrl(QStringLiteral("https://content.example.com")));
        QVERIFY(local.allowsLocalHosts());
        QVERIFY(!remote.allowsLocalHosts());
        // A default-constructed rule allows no local hosts, the same as one for a remote service.
        QCOMPARE(ArtworkAddressRule().allowsLocalHosts(), false);
        QCOMPARE(local.permits(QUrl(address)), forLocalService);
        QCOMPARE(remote.permits(QUrl(address)), forRemoteService);
    }

    // A host of this machine is reached only for a content service there.
    void localHosts_data() { addLoopbackHostRows(); }

    // The rows come from addLoopbackHostRows with an address and whether it is local. The same
    // host serves as both the service and the picture: a service there allows local hosts exactly
    // when the host is local. The picture is https, so the scheme never decides, and the remote
    // rule refuses it exactly when it is local.
    void localHosts()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        const QUrl picture(QStringLiteral("https://%1:9/a.png").arg(address));
        const QUrl service(QStringLiteral("http://%1:5000").arg(address));
        const auto remote
            = ArtworkAddressRule::forService(QUrl(QStringLiteral("https://content.example.com")));
        QCOMPARE(ArtworkAddressRule::forService(service).allowsLocalHosts(), local);
        QCOMPARE(remote.permits(picture), !local);
    }

    // Each row is a redirect from one address to another, with its expected verdict under a
    // localhost service and under a remote https service.
    void redirects_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("forLocalService");
        QTest::addColumn<bool>("forRemoteService");
        QTest::newRow("remote to remote") << "https://a.example.com/x"
                                          << "https://b.example.com/y" << true << true;
        // Going from an outside host to this machine is refused even under the local service, so a
        // redirect cannot turn a remote picture into a local fetch.
        QTest::newRow("remote to loopback") << "https://a.example.com/x"
                                            << "http://127.0.0.1:9/y" << false << false;
        QTest::newRow("remote to https localhost") << "https://a.example.com/x"
                                                   << "https://localhost/y" << false << false;
        QTest::newRow("remote to localhost.") << "https://a.example.com/x"
                                              << "https://localhost./y" << false << false;
        QTest::newRow("remote to a name under localhost") << "https://a.example.com/x"
                                                          << "https://img.localhost/y" << false << false;
        QTest::newRow("remote to a name under localhost.") << "https://a.example.com/x"
                                                           << "http://img.localhost.:9/y" << false << false;
        // Under the local service, a name under localhost may hand on to loopback, because both
        // ends are local. Under the remote rule it is refused.
        QTest::newRow("name under localhost to loopback") << "http://img.localhost:9/x"
                                                          << "http://127.0.0.1:9/y" << true << false;
        QTest::newRow("remote to 0.0.0.0") << "https://a.example.com/x"
                                           << "http://0.0.0.0:9/y" << false << false;
        QTest::newRow("loopback to loopback") << "http://127.0.0.1:9/x"
                                              << "http://127.0.0.1:9/y" << true << false;
        // Going out from a local address to an https outside host passes under both rules, since
        // the target would be permitted on its own.
        QTest::newRow("loopback to remote") << "http://127.0.0.1:9/x"
                                            << "https://b.example.com/y" << true << true;
        QTest::newRow("remote to plain http remote") << "https://a.example.com/x"
                                                     << "http://b.example.com/y" << false << false;
        // A file target is refused under both rules, whatever the origin.
        QTest::newRow("to a file") << "http://127.0.0.1:9/x"
                                   << "file:///etc/hostname" << false << false;
    }

    void redirects()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, forLocalService);
        QFETCH(bool, forRemoteService);
        const auto local = ArtworkAddressRule::forService(QUrl(QStringLiteral("http://localhost:5000")));
        const auto remote
            = ArtworkAddressRule::forService(QUrl(QStringLiteral("https://content.example.com")));
        // The same pair is judged by both rules, so one row shows how the kind of service changes
        // the verdict on an identical redirect.
        QCOMPARE(local.permitsRedirect(QUrl(from), QUrl(to)), forLocalService);
        QCOMPARE(remote.permitsRedirect(QUrl(from), QUrl(to)), forRemoteService);
    }
};

// Only URLs are handled, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestArtworkAddressRule)
#include "tst_artworkaddressrule.moc"
