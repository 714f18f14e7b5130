// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every download of the application against a server that never ends its
// reply and writes as fast as the connection takes it: the download is
// refused past its limit, and the connection is closed there and then, the
// server having got through little more than the limit.  A client that
// buffers without bound, or aborts only once its event loop has caught up,
// lets such a server run on for gigabytes.  And against one whose small
// compressed reply inflates past the limit.
#include "ArtworkAddressRule.h"
#include "HostileReplyServer.h"
#include "ImageDownloader.h"
#include "ManualClock.h"
#include "ToneShareClient.h"
#include "WebClientFixture.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

namespace {

enum class Download { Listing, Picture };

// What the operating system may still hold between the two ends of a
// loopback connection (send and receive buffers), with room to spare.
constexpr qint64 inFlightBytes = 12 * 1024 * 1024;

// Asks the server at `base` for a listing or a picture, which must come to
// nothing as too large: the listing with the error of any oversized reply.
void refusedAsTooLarge(Download download, const QUrl &base)
{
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
        const auto result
            = runTask(ImageDownloader::fetch(&network, &clock, base.resolved(QUrl(QStringLiteral("/a.png"))),
                          ArtworkAddressRule::forService(base)),
                30000);
        QVERIFY(result->finished);
        QVERIFY(result->value && !*result->value); // no picture
    }
}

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
        refusedAsTooLarge(download, QUrl(QString::fromLatin1(server->baseUrl())));
        if (QTest::currentTestFailed())
            return;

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

    // A megabyte that inflates to a gigabyte of zeros, as gzip and as
    // deflate: refused as too large once what it inflates to passes the
    // limit, as any oversized reply, with not a word from Qt.  Left to the
    // network manager, such a body trips its own guard, which leaves the
    // reply hanging until it times out (here never: the clock stands still)
    // and warns on the way.
    void compressedBombIsRefusedAtItsLimit_data()
    {
        QTest::addColumn<Download>("download");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("listing, gzip") << Download::Listing << QByteArray("gzip");
        QTest::newRow("listing, deflate") << Download::Listing << QByteArray("deflate");
        QTest::newRow("picture, gzip") << Download::Picture << QByteArray("gzip");
        QTest::newRow("picture, deflate") << Download::Picture << QByteArray("deflate");
    }

    void compressedBombIsRefusedAtItsLimit()
    {
        QFETCH(Download, download);
        QFETCH(QByteArray, encoding);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const auto server = HostileReplyServer::compressed(
            encoding, qint64(1) << 30, download == Download::Picture ? "image/png" : "application/json");
        QVERIFY(server->port() != 0);
        refusedAsTooLarge(download, QUrl(QString::fromLatin1(server->baseUrl())));
        QCOMPARE(server->requests(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBoundedReplies)
#include "tst_boundedreplies.moc"
