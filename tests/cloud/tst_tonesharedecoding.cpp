// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reply bodies decode into the records of the tone data model, and a body
// that does not fails with a text naming the first offending place.
#include "APIResponse.h"
#include "CloudTone.h"
#include "SignInResponse.h"
#include "ToneShareDecoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

// Reads a file from AMPWRIGHT_TEST_DATA_DIR; a missing file stops the whole test run through
// qFatal.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

using Edit = std::function<void(QJsonArray &)>;

// The three-tone listing with one edit made to it.
QByteArray editedListing(const Edit &edit)
{
    // The fixture is parsed as an array, edited, and written back as compact JSON.
    QJsonArray tones = QJsonDocument::fromJson(fixture("toneshare-listing-three-tones.json")).array();
    edit(tones);
    return QJsonDocument(tones).toJson(QJsonDocument::Compact);
}

// Sets (or with an undefined value, removes) the member at `keys` of tone `index`.
Edit member(qsizetype index, QStringList keys, QJsonValue value)
{
    // index, keys and value are captured by copy, so the returned edit stays usable after member
    // returns.
    return [index, keys, value](QJsonArray &tones) {
        // Walks keys one level at a time and rebuilds each object on the way back, since
        // QJsonObject values are copies. A missing level reads as an empty object, so a path such
        // as creator, userprofile, followed is created if needed.
        std::function<QJsonObject(QJsonObject, QStringList)> set = [&](QJsonObject object, QStringList rest) {
            const QString key = rest.takeFirst();
            if (!rest.isEmpty())
                object.insert(key, set(object.value(key).toObject(), rest));
            else if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
            return object;
        };
        tones[index] = set(tones.at(index).toObject(), keys);
    };
}

} // namespace

class TestToneShareDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // decodeBody and CloudTone::listFromJson must agree on every tone, field by field.
    void listingDecodesAsTheModelReadsIt()
    {
        const QByteArray body = fixture("toneshare-listing-three-tones.json");
        const Result<QList<CloudTone>> decoded = ToneShareDecoding::decodeBody<QList<CloudTone>>(body);
        const Result<QList<CloudTone>> read = CloudTone::listFromJson(body);
        QVERIFY2(decoded, qPrintable(decoded ? QString() : decoded.error()));
        QVERIFY(read);
        QCOMPARE(decoded->size(), 3);
        for (qsizetype i = 0; i < decoded->size(); ++i) {
            QCOMPARE(decoded->at(i).id, read->at(i).id);
            QCOMPARE(decoded->at(i).name, read->at(i).name);
            QCOMPARE(decoded->at(i).presetScene, read->at(i).presetScene);
            QCOMPARE(decoded->at(i).creator.userprofile.fullName, read->at(i).creator.userprofile.fullName);
        }
    }

    void listingFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");

        // Each error names a path from $, with .key for members and [index] for elements, followed
        // by what was wrong there.
        QTest::newRow("an object for the list")
            << QByteArray(R"({"results": []})") << QStringLiteral("$: expected an array");
        QTest::newRow("an element that is no object")
            << QByteArray("[1]") << QStringLiteral("$[0]: expected an object, found a number");
        QTest::newRow("last tone without a name")
            << editedListing(member(2, { "name" }, QJsonValue::Undefined))
            << QStringLiteral("$[2].name: required key is missing");
        QTest::newRow("null deep in the first tone")
            << editedListing(member(0, { "creator", "userprofile", "followed" }, QJsonValue::Null))
            << QStringLiteral("$[0].creator.userprofile.followed: required value is null");
        QTest::newRow("a number in a list of a tone")
            << editedListing(member(1, { "preset_scene" }, QJsonArray { "live", 7 }))
            << QStringLiteral("$[1].preset_scene[1]: expected a string, found a number");
        QTest::newRow("a fraction for a count")
            << editedListing(member(1, { "num_likes" }, 2.5))
            << QStringLiteral("$[1].num_likes: expected an integer, found 2.5");
        QTest::newRow("text in an optional record")
            << editedListing(member(2, { "version" }, QJsonObject { { "major", 1 }, { "minor", "2" } }))
            << QStringLiteral("$[2].version.minor: expected an integer, found a string");
        // Two faults are made; only the first in document order is reported, $[1] before $[2].
        QTest::newRow("the first failure of several") << editedListing([](QJsonArray &tones) {
            member(1, { "status" }, "on")(tones);
            member(2, { "name" }, QJsonValue::Undefined)(tones);
        }) << QStringLiteral("$[1].status: expected an integer, found a string");
    }

    void listingFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const Result<QList<CloudTone>> decoded = ToneShareDecoding::decodeBody<QList<CloudTone>>(body);
        QVERIFY(!decoded);
        QCOMPARE(decoded.error(), error);
    }

    void envelopeFailuresNameTheData()
    {
        const Result<APIResponse<PGTokenResponse>> decoded
            = ToneShareDecoding::decodeBody<APIResponse<PGTokenResponse>>(R"({"status": 1, "data": {}})");
        QVERIFY(!decoded);
        QCOMPARE(decoded.error(), QStringLiteral("$.data.token: required key is missing"));
    }

    void bodyThatIsNoJson()
    {
        const Result<QList<CloudTone>> decoded = ToneShareDecoding::decodeBody<QList<CloudTone>>("[{");
        QVERIFY(!decoded);
        QVERIFY2(decoded.error().startsWith(
                     QLatin1String("The data couldn't be read because it isn't valid JSON (")),
            qPrintable(decoded.error()));
        // The parser's message and offset are wrapped in the text; the input [{ ends unfinished at
        // offset 2.
        QVERIFY2(decoded.error().endsWith(QLatin1String(" at offset 2).")), qPrintable(decoded.error()));
    }
};

QTEST_GUILESS_MAIN(TestToneShareDecoding)
#include "tst_tonesharedecoding.moc"
