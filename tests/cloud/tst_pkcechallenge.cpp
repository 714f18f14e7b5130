// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PKCEChallenge.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestPKCEChallenge : public QObject
{
    Q_OBJECT

private slots:
    // Known-answer check: challengeFor must map this verifier text to exactly this challenge.
    void challengeOfKnownVerifier()
    {
        // The worked example of RFC 7636, appendix B.
        QCOMPARE(PKCEChallenge::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    // base64Url swaps + and / for - and _ and drops the = padding: 0xfb 0xff is +/8= in plain
    // base64, so -_8; 0xff is /w==, so _w.
    void base64Url_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plus and slash replaced, padding dropped") << QByteArray("\xfb\xff", 2) << "-_8";
        QTest::newRow("two padding characters dropped") << QByteArray("\xff", 1) << "_w";
        // Three bytes fill four characters exactly, so nothing is dropped, and empty input gives
        // an empty string.
        QTest::newRow("no padding needed") << QByteArray("abc") << "YWJj";
        QTest::newRow("empty") << QByteArray() << "";
        // The 32 octets of the RFC 7636 example verifier (appendix B).
        QTest::newRow("rfc 7636 verifier bytes") << QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba"
                                                                        "16d4254d69d6bff05b58055853848d79")
                                                 << "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    }

    void base64Url()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoded);
        QCOMPARE(PKCEChallenge::base64Url(bytes), encoded);
    }

    void hexBytesAreTwoLowercaseDigitsEach()
    {
        // Each byte becomes two lowercase digits with its leading zero kept, so 0x0f and 0x00 give
        // 0f and 00.
        QCOMPARE(PKCEChallenge::hexBytes(QByteArray("\x0f\x00\xab\xff", 4)), QStringLiteral("0f00abff"));
    }

    // 32 bytes give 43 base64url characters once padding is dropped (ceil(32 * 4 / 3) = 43), and a
    // 32-digit hex state is 16 bytes.
    void generatedFieldsHaveTheirLengthAndAlphabet()
    {
        static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        // Generation is random, so the shape is checked on 200 draws rather than once.
        for (int i = 0; i < 200; ++i) {
            const PKCEChallenge pkce = PKCEChallenge::generate();
            QVERIFY2(base64Url.match(pkce.verifier).hasMatch(), qPrintable(pkce.verifier));
            QVERIFY2(base64Url.match(pkce.challenge).hasMatch(), qPrintable(pkce.challenge));
            QVERIFY2(hex.match(pkce.state).hasMatch(), qPrintable(pkce.state));
            QCOMPARE(pkce.method, QStringLiteral("S256"));
            // The challenge is taken over the verifier's text.
            QCOMPARE(pkce.challenge, PKCEChallenge::challengeFor(pkce.verifier));
            // The verifier decodes back to 32 bytes.
            QCOMPARE(
                QByteArray::fromBase64(pkce.verifier.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
        }
    }

    // A set keeps one copy of each value, so a size of 100 after 100 draws means no verifier or
    // state repeated.
    void everyChallengeIsNew()
    {
        QSet<QString> verifiers;
        QSet<QString> states;
        for (int i = 0; i < 100; ++i) {
            const PKCEChallenge pkce = PKCEChallenge::generate();
            verifiers.insert(pkce.verifier);
            states.insert(pkce.state);
        }
        QCOMPARE(verifiers.size(), 100);
        QCOMPARE(states.size(), 100);
    }
};

QTEST_GUILESS_MAIN(TestPKCEChallenge)
#include "tst_pkcechallenge.moc"
