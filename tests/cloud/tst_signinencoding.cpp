// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sign-in's pure helpers: a PG token's expiry, the form body of the code
// exchange and the code of the sign-in redirect.
#include "SignInEncoding.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Base64url with the trailing '=' left off, the way JWT pieces are written.
QString b64url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Three dot-joined pieces: a fixed header, the payload and a dummy signature; jwtExpiry reads only
// the payload.
QString jwt(const QByteArray &payload)
{
    return b64url(R"({"alg":"HS256","typ":"JWT"})") + u'.' + b64url(payload) + u'.' + b64url("signature");
}

// A fixed now makes the fallback expiry a fixed time to compare against.
const QDateTime now(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

} // namespace

class TestSignInEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jwtExpiry_data()
    {
        QTest::addColumn<QString>("token");
        // An invalid expected value stands for the fallback; jwtExpiry compares it with now plus
        // 30 days.
        QTest::addColumn<QDateTime>("expected"); // invalid: the 30-day fallback

        const QDateTime fallback;
        const QDateTime at1800000000 = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
        QTest::newRow("integer exp") << jwt(R"({"exp":1800000000})") << at1800000000;
        // A fractional exp is kept down to milliseconds: 0.25 s becomes 250 ms.
        QTest::newRow("fractional exp") << jwt(R"({"exp":1800000000.25})") << at1800000000.addMSecs(250);
        // exp must be a JSON number; the same digits as a string give the fallback.
        QTest::newRow("exp as string") << jwt(R"({"exp":"1800000000"})") << fallback;
        QTest::newRow("no exp") << jwt(R"({"sub":"x"})") << fallback;
        QTest::newRow("payload not an object") << jwt("[1800000000]") << fallback;
        QTest::newRow("payload not JSON") << jwt("exp=1800000000") << fallback;
        // Only a token of exactly three pieces is read; two or four give the fallback.
        QTest::newRow("two pieces") << b64url("{}") + u'.' + b64url(R"({"exp":1800000000})") << fallback;
        QTest::newRow("four pieces") << jwt(R"({"exp":1800000000})") + QStringLiteral(".more") << fallback;
        QTest::newRow("empty middle piece") << QStringLiteral("head..sig") << fallback;
        // A single trailing dot does not count as a fourth piece, so the expiry is still read.
        QTest::newRow("trailing dot adds no piece") << jwt(R"({"exp":1800000000})") + u'.' << at1800000000;
        QTest::newRow("length 1 mod 4 does not decode")
            << QStringLiteral("a.") + b64url(R"({"exp":1800000000})") + QStringLiteral("A.c") << fallback;
        QTest::newRow("not base64") << QStringLiteral("a.!!!!.c") << fallback;
        // An exp of 1e300 seconds is too large for a date, so the fallback is used.
        QTest::newRow("exp out of range") << jwt(R"({"exp":1e300})") << fallback;
        QTest::newRow("empty") << QString() << fallback;
    }

    void jwtExpiry()
    {
        QFETCH(QString, token);
        QFETCH(QDateTime, expected);
        const QDateTime expiry = ::jwtExpiry(token, now);
        if (!expected.isValid())
            QCOMPARE(expiry, now.addSecs(30 * 24 * 60 * 60));
        else
            QCOMPARE(expiry, expected);
    }

    // A payload of length 2 mod 4 needs two "=" to decode, and "-"/"_" of
    // base64url are read.
    void jwtExpiryPaddingAndAlphabet()
    {
        // This payload encodes with "-" in base64url and 2 mod 4 characters.
        const QByteArray payload = R"({"exp":1800000000,"x":">>?"})";
        const QString encoded = b64url(payload);
        // These checks confirm the payload really has the length and the characters the test is
        // about, so a change to it cannot quietly weaken the test.
        QVERIFY(encoded.contains(u'-') || encoded.contains(u'_'));
        QCOMPARE(encoded.size() % 4, 2);
        const QString token = QStringLiteral("h.") + encoded + QStringLiteral(".s");
        QCOMPARE(::jwtExpiry(token, now), QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    }

    void formURLEncode_data()
    {
        // Only the unreserved A–Z, a–z, 0–9 and - . _ ~ stay as they are; every other byte, space
        // included, is written as %XX.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("unreserved stay") << QStringLiteral("Az09-._~") << QStringLiteral("Az09-._~");
        QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("a%20b");
        QTest::newRow("delimiters") << QStringLiteral("a&b=c+d") << QStringLiteral("a%26b%3Dc%2Bd");
        QTest::newRow("uri marks") << QStringLiteral("x:/?#@!$'()*,;%")
                                   << QStringLiteral("x%3A%2F%3F%23%40%21%24%27%28%29%2A%2C%3B%25");
        // é is the two UTF-8 bytes C3 and A9, each percent-encoded.
        QTest::newRow("utf-8") << QStringLiteral("é") << QStringLiteral("%C3%A9");
        QTest::newRow("empty") << QString() << QString();
    }

    void formURLEncode()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        // formURLEncode turns key/value pairs into a list of key=value strings, percent-encoding
        // the value.
        QCOMPARE(::formURLEncode({ { QStringLiteral("code"), value } }),
            QStringList { QStringLiteral("code=") + encoded });
    }

    void formURLEncodeKeepsKeysAndOrder()
    {
        // No pairs give an empty list.
        QCOMPARE(::formURLEncode({}), QStringList());
        const QStringList fields
            = ::formURLEncode({ { QStringLiteral("redirect_uri"), QStringLiteral("app://cb") },
                { QStringLiteral("client_id"), QStringLiteral("id") } });
        // Given redirect_uri first, the fields still come back with client_id first.
        QCOMPARE(fields,
            (QStringList { QStringLiteral("client_id=id"), QStringLiteral("redirect_uri=app%3A%2F%2Fcb") }));
    }

    void authorizationCode_data()
    {
        QTest::addColumn<QString>("redirect");
        // A null code means the redirect must yield none at all.
        QTest::addColumn<QString>("code"); // null: none

        QTest::newRow("plain") << QStringLiteral("app://cb?code=abc&state=s") << QStringLiteral("abc");
        QTest::newRow("state ignored")
            << QStringLiteral("app://cb?state=other&code=abc") << QStringLiteral("abc");
        QTest::newRow("first of two")
            << QStringLiteral("app://cb?code=one&code=two") << QStringLiteral("one");
        QTest::newRow("fully decoded")
            << QStringLiteral("app://cb?code=a%26b%3Dc%2Bd%20e%2F") << QStringLiteral("a&b=c+d e/");
        // A plus in the query stays a plus; it is not read as a space.
        QTest::newRow("plus is no space") << QStringLiteral("app://cb?code=a+b") << QStringLiteral("a+b");
        // The name must be exactly code: a different case or a longer name does not count.
        QTest::newRow("name exactly code") << QStringLiteral("app://cb?Code=x&codes=y") << QString();
        QTest::newRow("no code") << QStringLiteral("app://cb?state=s") << QString();
        QTest::newRow("no query") << QStringLiteral("app://cb") << QString();
        // The first code item decides: with no value there it yields none, even though a later
        // item has one.
        QTest::newRow("code without value") << QStringLiteral("app://cb?code&code=later") << QString();
        QTest::newRow("code empty") << QStringLiteral("app://cb?code=") << QString();
        QTest::newRow("not a url") << QStringLiteral("http://[::1") << QString();
    }

    void authorizationCode()
    {
        QFETCH(QString, redirect);
        QFETCH(QString, code);
        const std::optional<QString> found = ::authorizationCode(redirect);
        if (code.isNull())
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        else
            QCOMPARE(found.value_or(QStringLiteral("<none>")), code);
    }
};

QTEST_GUILESS_MAIN(TestSignInEncoding)
#include "tst_signinencoding.moc"
