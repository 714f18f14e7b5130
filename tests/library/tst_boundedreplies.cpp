// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every download of the application against a server that never ends its
// reply and writes as fast as the connection takes it: the download is
// refused past its limit, and the connection is closed there and then, the
// server having got through little more than the limit.  A client that
// buffers without bound, or aborts only once its event loop has caught up,
// lets such a server run on for gigabytes.
#include "ArtworkAddressRule.h"
#include "HostileReplyServer.h"
#include "ImageDownloader.h"
#include "ManualClock.h"
#include "ToneShareClient.h"
#include "WebClientFixture.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {

enum class Download { Listing, Picture };

// What the operating system may still hold between the two ends of a
// loopback connection (send and receive buffers), with room to spare.
constexpr qint64 inFlightBytes = 12 * 1024 * 1024;

} // namespace

Q_DECLARE_METATYPE(Download)

class TestBoundedReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endlessReplyIsCutOffAtItsLimit_data()
    {
        QTest::addColumn<Download>("download");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("listing") << Download::Listing << ToneShareClient::maximumReplyBytes;
        QTest::newRow("picture") << Download::Picture << ImageDownloader::maximumBytes;
    }

    void endlessReplyIsCutOffAtItsLimit()
    {
        QFETCH(Download, download);
        QFETCH(qint64, limit);
        const auto server
            = HostileReplyServer::endless(download == Download::Picture ? "image/png" : "application/json");
        QVERIFY(server->port() != 0);
        const QUrl base(QString::fromLatin1(server->baseUrl()));
        ManualClock clock;
        QNetworkAccessManager network;

        if (download == Download::Listing) {
            RecordingLog log;
            ToneShareClient client(network, clock, { base, base }, &log);
            client.setTokens(AuthTokens { QStringLiteral("pg"), QStringLiteral("a"), QStringLiteral("r") });
            const auto result = runTask(
                client.sendDecoded<QList<CloudTone>>(client.makeContentRequest(QStringLiteral("/v2/preset")),
                    WebRequestLogContext {
                        QStringLiteral("toneshare"), QStringLiteral("get_tones"), std::nullopt }),
                30000);
            QVERIFY(result->finished);
            QCOMPARE(errorKind(result->error),
                QStringLiteral("transport:%1").arg(int(QNetworkReply::UnknownContentError)));
            QCOMPARE(log.entries.size(), 1);
            QCOMPARE(log.entries.first().errorDescription.value_or(QString()),
                QStringLiteral("The reply was larger than 16 MiB."));
        } else {
            const auto result = runTask(
                ImageDownloader::fetch(&network, &clock, base.resolved(QUrl(QStringLiteral("/a.png"))),
                    ArtworkAddressRule::forService(base)),
                30000);
            QVERIFY(result->finished);
            QVERIFY(result->value && !*result->value); // no picture
        }

        // The client hung up: the server got through the limit and what the
        // connection holds, not a byte more for as long as it kept writing.
        QVERIFY(QTest::qWaitFor([&] { return server->clientHangUps() > 0; }, 10000));
        QCOMPARE(server->requests(), 1);
        const qint64 written = server->bodyBytesWritten();
        QVERIFY2(written > limit, qPrintable(QString::number(written)));
        QVERIFY2(written <= limit + inFlightBytes,
            qPrintable(QStringLiteral("%1 MiB written past a limit of %2 MiB")
                           .arg(written / 1048576.0, 0, 'f', 1)
                           .arg(limit / 1048576)));
    }
};

QTEST_GUILESS_MAIN(TestBoundedReplies)
#include "tst_boundedreplies.moc"
