// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where tone artwork may be fetched from, and which of a tone's two
// addresses is its artwork.
#include "CloudTone.h"
#include "LoopbackHostCases.h"
#include "ToneImageAddress.h"

#include <QTest>

// Checks ToneImageAddress in three ways: how one address is normalized, which hosts keep plain
// http, and which of a tone's two addresses is chosen as its artwork.
class TestToneImageAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a raw address with the key of the URL that normalized() should return; an
    // empty expected text means normalized() returns no URL. Taken together, the rows expect
    // surrounding whitespace trimmed, scheme and host lowercased, and http raised to https except
    // for loopback hosts. They also expect every scheme other than http and https to be refused.
    void normalized_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // empty: no address

        QTest::newRow("https as it is") << "https://img.test/a.png"
                                        << "https://img.test/a.png";
        QTest::newRow("http upgraded") << "http://img.test/a.png?s=2"
                                       << "https://img.test/a.png?s=2";
        QTest::newRow("scheme in capitals") << "HTTP://Img.Test/a.png"
                                            << "https://img.test/a.png";
        QTest::newRow("mixed-case https") << "hTTpS://img.test/a.png"
                                          << "https://img.test/a.png";
        QTest::newRow("surrounding spaces") << "  https://img.test/a.png\t"
                                            << "https://img.test/a.png";
        QTest::newRow("loopback IPv4 keeps http") << "http://127.0.0.1:4000/i.png"
                                                  << "http://127.0.0.1:4000/i.png";
        QTest::newRow("loopback range keeps http") << "http://127.8.9.10/i.png"
                                                   << "http://127.8.9.10/i.png";
        QTest::newRow("localhost keeps http") << "http://LocalHost/i.png"
                                              << "http://localhost/i.png";
        QTest::newRow("IPv6 loopback keeps http") << "http://[::1]:81/i.png"
                                                  << "http://[::1]:81/i.png";
        // The host only starts with a loopback address and then carries on as a domain name. The
        // loopback test must therefore look at the whole host, not a prefix, and this host is
        // upgraded like any other.
        QTest::newRow("look-alike host upgraded") << "http://127.0.0.1.example/i.png"
                                                  << "https://127.0.0.1.example/i.png";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces only") << "   "
                                     << "";
        // file, data, qrc and ftp are all refused, whether or not they name a host.
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("file with host") << "file://server/share/a.png"
                                        << "";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo="
                              << "";
        QTest::newRow("qrc") << "qrc:/Ampwright/App/icon.png"
                             << "";
        QTest::newRow("ftp") << "ftp://img.test/a.png"
                             << "";
        QTest::newRow("no scheme") << "img.test/a.png"
                                   << "";
        // The scheme is acceptable but the host is empty, and that alone refuses the address.
        QTest::newRow("no host") << "http:///a.png"
                                 << "";
        QTest::newRow("does not parse") << "https://img.test/a b.png"
                                        << "";
    }

    // Both sides are compared through key(), so a missing URL becomes an empty QString and matches
    // an empty expected text.
    void normalized()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = ToneImageAddress::normalized(address);
        QCOMPARE(url ? ToneImageAddress::key(*url) : QString(), expected);
    }

    // Plain http stays plain to exactly the hosts of this machine.
    void plainHttpKeptForThisMachine_data() { addLoopbackHostRows(); }

    // addLoopbackHostRows supplies the address and local columns. Each host is put into an http
    // address on port 9, every row must normalize, and only rows marked local keep http.
    void plainHttpKeptForThisMachine()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        const std::optional<QUrl> url
            = ToneImageAddress::normalized(QStringLiteral("http://%1:9/i.png").arg(address));
        QVERIFY(url);
        QCOMPARE(url->scheme(), local ? QStringLiteral("http") : QStringLiteral("https"));
    }

    // An invalid QVariant leaves that field of the CloudTone unset, so "absent" rows test the
    // field's default and not an empty string.
    void ofTone_data()
    {
        QTest::addColumn<QVariant>("imageUrl"); // invalid: absent
        QTest::addColumn<QVariant>("thumbUrl");
        QTest::addColumn<QString>("expected");

        const QVariant absent;
        QTest::newRow("image first") << QVariant("https://i.test/a.png") << QVariant("https://i.test/t.png")
                                     << "https://i.test/a.png";
        // A thumbnail chosen in place of the image is normalized too, so its http is raised to
        // https.
        QTest::newRow("thumbnail when no image")
            << absent << QVariant("http://i.test/t.png") << "https://i.test/t.png";
        QTest::newRow("thumbnail when image empty")
            << QVariant("") << QVariant("https://i.test/t.png") << "https://i.test/t.png";
        QTest::newRow("thumbnail when image blank")
            << QVariant("  ") << QVariant("https://i.test/t.png") << "https://i.test/t.png";
        // A present image that is refused ends the choice with no address; the thumbnail is used
        // only when the image is absent, empty or blank.
        QTest::newRow("refused image, thumbnail not consulted")
            << QVariant("file:///tmp/a.png") << QVariant("https://i.test/t.png") << "";
        QTest::newRow("neither") << absent << absent << "";
        QTest::newRow("empty thumbnail only") << absent << QVariant("") << "";
    }

    // Fields are assigned only for valid variants, so an absent row differs from an empty one.
    void ofTone()
    {
        QFETCH(QVariant, imageUrl);
        QFETCH(QVariant, thumbUrl);
        QFETCH(QString, expected);
        CloudTone tone;
        if (imageUrl.isValid())
            tone.imageUrl = imageUrl.toString();
        if (thumbUrl.isValid())
            tone.thumbUrl = thumbUrl.toString();
        const std::optional<QUrl> url = ToneImageAddress::ofTone(tone);
        QCOMPARE(url ? ToneImageAddress::key(*url) : QString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestToneImageAddress)
#include "tst_toneimageaddress.moc"
