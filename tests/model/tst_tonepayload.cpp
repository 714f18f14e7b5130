// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonBudget.h"
#include "ZozavTonePayload.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Reads a file from AMPWRIGHT_TEST_DATA_DIR. qFatal stops the whole test run when the file is
// missing, instead of failing one test with an empty text.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Holds all five meta keys as strings, so rows that append it can fail only somewhere else.
const QByteArray completeMeta
    = R"("meta": {"name": "N", "icon": "", "description": "", "version": "0", "id": "x"})";

// A one-effect tone whose only parameter carries `valueMember` (a JSON
// member text, or nothing for a parameter without "value").
QByteArray toneWithParam(const QByteArray &valueMember)
{
    // Index 2 is checked by lenientParameterValues, and reading_data rewrites the exact text
    // "\"index\": 2", so this spelling must stay as it is.
    QByteArray param = R"({"index": 2)";
    if (!valueMember.isEmpty())
        param += ", " + valueMember;
    param += "}";
    // One active "Plexi" effect holding that single parameter, followed by a complete meta.
    return R"({"sigpath": [{"active": true, "dspId": "Plexi", "params": [)" + param + "]}], " + completeMeta
        + "}";
}

// bpm and the one parameter value carry the float under test, while loudness and extraGain stay
// absent. The compact output therefore has "bpm" followed by another key, which the text searches
// in floatsWriteShortAndReadBackExactly depend on.
ZozavTonePayload toneWithFloats(float level, float paramValue)
{
    ZozavTonePayload tone;
    tone.bpm = level;
    tone.sigpath = { { true, QStringLiteral("Twin"), { { 0, paramValue } } } };
    tone.meta = { QStringLiteral("n"), {}, {}, QStringLiteral("0"), QStringLiteral("id") };
    return tone;
}

// Compares floats by bit pattern, because QCOMPARE on floats is fuzzy and would accept a
// neighbouring value or a zero of the other sign.
quint32 bits(float value)
{
    return std::bit_cast<quint32>(value);
}

// Writes the tone in the default format and parses it back. QJsonObject keeps its keys sorted, so
// the key lists checked against it are in alphabetical order.
QJsonObject writtenObject(const ZozavTonePayload &tone)
{
    const Result<QByteArray> json = tone.toJson();
    if (!json)
        qFatal("could not write tone: %s", qPrintable(json.error()));
    return QJsonDocument::fromJson(json.value()).object();
}

// The fullest tone there is: seven effects of twelve parameters each (more
// than any effect has), pretty-printed, with a description of `description`
// bytes.
QByteArray fullestTone(qsizetype description)
{
    // Each choice adds length: seven effects, twelve parameters with long decimal values, a long
    // dspId and a 36-character id, all pretty-printed. Each 'd' of the description is one ASCII
    // byte, so the text grows by exactly `description` bytes.
    ZozavTonePayload tone;
    tone.bpm = 120.0f;
    tone.loudness = -0.125f;
    tone.extraGain = 0.5f;
    for (int e = 0; e < 7; ++e) {
        ZozavTonePayload::Effect effect { true, QStringLiteral("OverDrivenLuxVerb"), {} };
        for (int p = 0; p < 12; ++p)
            effect.params.append({ p, 0.123456789f * float(p) });
        tone.sigpath.append(effect);
    }
    tone.meta = { QStringLiteral("Brown Sound"), QStringLiteral("icon.png"), QString(description, u'd'),
        QStringLiteral("1.3"), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301") };
    // value() is taken without a check; the floats are all finite, so writing is expected to
    // succeed.
    return tone.toJson(ZozavTonePayload::JsonFormat::Pretty).value();
}

} // namespace

class TonePayloadTest : public QObject
{
    Q_OBJECT
private slots:
    // The fixture is read field by field, written back and read again, and the second read must
    // equal the first.
    void readsACompleteToneAndWritesItBack()
    {
        const Result<ZozavTonePayload> tone
            = ZozavTonePayload::fromJson(fixture("tone-payload-seven-effects.json"));
        QVERIFY2(tone, qPrintable(tone ? QString() : tone.error()));
        QCOMPARE(tone->bpm, std::optional<float>(96.5f));
        // loudness is a float, so it is compared with 0.7f and not with the double 0.7.
        QCOMPARE(bits(*tone->loudness), bits(0.7f));
        QCOMPARE(bits(*tone->extraGain), bits(0.1f));
        QCOMPARE(tone->sigpath.size(), 7);
        QCOMPARE(tone->sigpath[1].active, false);
        QCOMPARE(tone->sigpath[3].dspId, QStringLiteral("Plexi"));
        QCOMPARE(tone->sigpath[3].params.size(), 5);
        QCOMPARE(tone->sigpath[3].params[4].index, 4);
        QCOMPARE(bits(tone->sigpath[3].params[4].value), bits(0.9f));
        QCOMPARE(tone->sigpath[4].params.size(), 0);
        QCOMPARE(tone->sigpath[5].params[1].index, 4);
        QCOMPARE(tone->meta.name, QStringLiteral("Crunchy Plexi"));
        QCOMPARE(tone->meta.version, QStringLiteral("1.3"));

        const Result<QByteArray> written = tone->toJson();
        QVERIFY(written);
        const Result<ZozavTonePayload> again = ZozavTonePayload::fromJson(written.value());
        QVERIFY(again);
        QVERIFY(again.value() == tone.value());

        // Floats are written as their short decimal, not as the widened double.
        const QJsonObject object = QJsonDocument::fromJson(written.value()).object();
        QCOMPARE(object.value(QStringLiteral("loudness")).toDouble(), 0.7);
        QCOMPARE(object.value(QStringLiteral("extraGain")).toDouble(), 0.1);
        // Expects a fixture float that prints as the nine-digit short form 0.12345679.
        QVERIFY(written.value().contains("0.12345679"));
    }

    // An empty failurePath means reading must succeed; otherwise the error text must begin with
    // that path and a colon. A malformed or empty text, or a top level that is not an object, is
    // reported at "$".
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failurePath"); // empty: reading succeeds

        QTest::newRow("only chain and meta") << "{\"sigpath\": [], " + completeMeta + "}" << QString();
        // A null tempo reads as absent, but a tempo written as text fails at $.bpm.
        QTest::newRow("null tempo") << "{\"bpm\": null, \"sigpath\": [], " + completeMeta + "}" << QString();
        QTest::newRow("tempo as text")
            << "{\"bpm\": \"120\", \"sigpath\": [], " + completeMeta + "}" << QStringLiteral("$.bpm");
        // A tempo level outside float range fails the read, unlike an out-of-range parameter
        // value, which lenientParameterValues expects to become 0.
        QTest::newRow("loudness beyond float range")
            << "{\"loudness\": 1e39, \"sigpath\": [], " + completeMeta + "}" << QStringLiteral("$.loudness");
        // Keys are matched case-sensitively, so "BPM" is an unknown key, passed over, and the
        // tempo stays absent.
        QTest::newRow("tempo key in capitals is unknown")
            << "{\"BPM\": 120, \"sigpath\": [], " + completeMeta + "}" << QString();
        QTest::newRow("top level array") << QByteArray("[]") << QStringLiteral("$");
        QTest::newRow("not JSON") << QByteArray("{\"sigpath\": [") << QStringLiteral("$");
        QTest::newRow("empty text") << QByteArray() << QStringLiteral("$");
        QTest::newRow("no chain") << "{" + completeMeta + "}" << QStringLiteral("$.sigpath");
        QTest::newRow("null chain") << "{\"sigpath\": null, " + completeMeta + "}"
                                    << QStringLiteral("$.sigpath");
        QTest::newRow("no meta") << QByteArray(R"({"sigpath": []})") << QStringLiteral("$.meta");
        QTest::newRow("meta without description")
            << QByteArray(R"({"sigpath": [], "meta": {"name": "", "icon": "", "version": "", "id": ""}})")
            << QStringLiteral("$.meta.description");
        QTest::newRow("meta with null name") << QByteArray(
            R"({"sigpath": [], "meta": {"name": null, "icon": "", "description": "", "version": "", "id": ""}})")
                                             << QStringLiteral("$.meta.name");
        QTest::newRow("meta version as number") << QByteArray(
            R"({"sigpath": [], "meta": {"name": "", "icon": "", "description": "", "version": 1, "id": ""}})")
                                                << QStringLiteral("$.meta.version");
        QTest::newRow("effect without params") << "{\"sigpath\": [{\"active\": true, \"dspId\": \"Twin\"}], "
                + completeMeta + "}" << QStringLiteral("$.sigpath[0].params");
        QTest::newRow("identifier key with capital D")
            << "{\"sigpath\": [{\"active\": true, \"DspId\": \"Twin\", \"params\": []}], " + completeMeta
                + "}"
            << QStringLiteral("$.sigpath[0].dspId");
        QTest::newRow("active as text")
            << "{\"sigpath\": [{\"active\": \"true\", \"dspId\": \"Twin\", \"params\": []}], " + completeMeta
                + "}"
            << QStringLiteral("$.sigpath[0].active");
        QTest::newRow("active as number")
            << "{\"sigpath\": [{\"active\": 1, \"dspId\": \"Twin\", \"params\": []}], " + completeMeta + "}"
            << QStringLiteral("$.sigpath[0].active");
        // Replacing the index member with a value member leaves a parameter that has a value but
        // no index.
        QTest::newRow("parameter without index") << toneWithParam("").replace(
            "\"index\": 2", "\"value\": 0.5") << QStringLiteral("$.sigpath[0].params[0].index");
        QTest::newRow("fractional index")
            << toneWithParam("\"value\": 0.5").replace("\"index\": 2", "\"index\": 1.5")
            << QStringLiteral("$.sigpath[0].params[0].index");
        QTest::newRow("index as text")
            << toneWithParam("\"value\": 0.5").replace("\"index\": 2", "\"index\": \"1\"")
            << QStringLiteral("$.sigpath[0].params[0].index");
        // 2.0 is a whole number, so it is accepted as index 2; 1.5 above is refused.
        QTest::newRow("whole-number index written with a fraction")
            << toneWithParam("\"value\": 0.5").replace("\"index\": 2", "\"index\": 2.0") << QString();
        QTest::newRow("parameter that is not an object")
            << "{\"sigpath\": [{\"active\": true, \"dspId\": \"Twin\", \"params\": [0.5]}], " + completeMeta
                + "}"
            << QStringLiteral("$.sigpath[0].params[0]");
    }

    // Every row that should succeed also has no bpm, loudness or extraGain after reading, and the
    // check for absent levels relies on this.
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failurePath);
        const Result<ZozavTonePayload> tone = ZozavTonePayload::fromJson(json);
        if (failurePath.isEmpty()) {
            QVERIFY2(tone, qPrintable(tone ? QString() : tone.error()));
            QVERIFY(!tone->bpm && !tone->loudness && !tone->extraGain);
            return;
        }
        QVERIFY(!tone);
        QVERIFY2(tone.error().startsWith(failurePath + QLatin1Char(':')), qPrintable(tone.error()));
    }

    // A text past the budget of a tone is refused before it is parsed, so
    // a tone from the network never holds the thread that reads it.
    void textsPastATonesBudgetAreRefusedUnread_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");

        // The size limit comes from the same budget the reader applies to a tone.
        const qsizetype maximumBytes = JsonBudget::tonePayload().maximumBytes;
        const QByteArray fullest = fullestTone(0);
        QTest::newRow("the fullest tone") << fullest << true;
        // If the fullest tone is F bytes and the limit is M, a description of M − F characters
        // makes the text exactly M bytes, and one more character goes past it.
        QTest::newRow("the fullest tone at the size limit")
            << fullestTone(maximumBytes - fullest.size()) << true;
        QTest::newRow("the fullest tone a byte past it")
            << fullestTone(maximumBytes - fullest.size() + 1) << false;
        // Unknown keys are passed over by the reader, but not by the budget.
        QTest::newRow("thousands of small containers beside a tone") << QByteArray(fullest).replace(
            "\"sigpath\"", "\"extra\": [" + QByteArray("[[[]]],").repeated(2000) + "[]], \"sigpath\"")
                                                                     << false;
        // Sixteen nested arrays sit under a key that the reader would ignore, yet the depth alone
        // refuses the text.
        QTest::newRow("nested deeper than any tone beside a tone") << QByteArray(fullest).replace(
            "\"sigpath\"", "\"extra\": " + QByteArray(16, '[') + QByteArray(16, ']') + ", \"sigpath\"")
                                                                   << false;
        // About 120,000 arrays. The expected error is tooLargeText and not the "$" error for a
        // top-level array, so the budget must be checked before the shape of the document.
        QTest::newRow("nothing but small containers")
            << "[" + QByteArray("[[[]]],").repeated(30000) + "[]]" << false;
    }

    // Refused texts must give exactly tooLargeText(), which tells a budget refusal apart from a
    // path-prefixed decoding failure.
    void textsPastATonesBudgetAreRefusedUnread()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const Result<ZozavTonePayload> tone = ZozavTonePayload::fromJson(json);
        if (reads) {
            QVERIFY2(tone, qPrintable(tone ? QString() : tone.error()));
            QCOMPARE(tone->sigpath.size(), 7);
        } else {
            QVERIFY(!tone);
            QCOMPARE(tone.error(), ZozavTonePayload::tooLargeText());
        }
    }

    // A parameter value is lenient. A number inside float range is kept, true and false become 1
    // and 0, and anything else becomes 0. Anything else here means text, null, absent, array,
    // object, an out-of-range number or a differently cased key.
    void lenientParameterValues_data()
    {
        QTest::addColumn<QByteArray>("valueMember");
        QTest::addColumn<float>("expected");

        QTest::newRow("number") << QByteArray(R"("value": 0.25)") << 0.25f;
        QTest::newRow("negative number") << QByteArray(R"("value": -2.5)") << -2.5f;
        QTest::newRow("integer") << QByteArray(R"("value": 3)") << 3.0f;
        QTest::newRow("true") << QByteArray(R"("value": true)") << 1.0f;
        QTest::newRow("false") << QByteArray(R"("value": false)") << 0.0f;
        QTest::newRow("text") << QByteArray(R"("value": "0.5")") << 0.0f;
        QTest::newRow("null") << QByteArray(R"("value": null)") << 0.0f;
        QTest::newRow("absent") << QByteArray() << 0.0f;
        QTest::newRow("array") << QByteArray(R"("value": [1])") << 0.0f;
        QTest::newRow("object") << QByteArray(R"("value": {"v": 1})") << 0.0f;
        QTest::newRow("beyond float range") << QByteArray(R"("value": 1e39)") << 0.0f;
        QTest::newRow("below float range") << QByteArray(R"("value": -1e39)") << 0.0f;
        // The double nearest the largest float converts exactly to it.
        QTest::newRow("largest float")
            << QByteArray(R"("value": 3.4028234663852886e38)") << std::numeric_limits<float>::max();
        QTest::newRow("largest float's short text")
            << QByteArray(R"("value": 3.4028235e38)") << std::numeric_limits<float>::max();
        // Per the row name, this is half a step above the largest float, and it is taken as out of
        // range, so it becomes 0 rather than being rounded down.
        QTest::newRow("half a step above the largest float")
            << QByteArray(R"("value": 3.4028236e38)") << 0.0f;
        QTest::newRow("key in capitals") << QByteArray(R"("Value": 0.5)") << 0.0f;
    }

    void lenientParameterValues()
    {
        QFETCH(QByteArray, valueMember);
        QFETCH(float, expected);
        // Reading never fails for these rows; only the value varies, and the index must stay 2.
        const Result<ZozavTonePayload> tone = ZozavTonePayload::fromJson(toneWithParam(valueMember));
        QVERIFY2(tone, qPrintable(tone ? QString() : tone.error()));
        QCOMPARE(tone->sigpath[0].params[0].index, 2);
        QCOMPARE(bits(tone->sigpath[0].params[0].value), bits(expected));
    }

    // Unknown keys at every level, a null bpm and the differently cased "Loudness" must all be
    // missing from what is written back.
    void writingDropsUnknownKeysAndAbsentLevels()
    {
        const QByteArray json = R"({"sigpath": [{"active": true, "dspId": "Twin", "colour": "red",
            "params": [{"index": 0, "value": 0.5, "unit": "dB"}]}],
            "meta": {"name": "N", "icon": "", "description": "", "version": "0", "id": "x", "author": "me"},
            "bpm": null, "Loudness": 1, "comment": "kept nowhere"})";
        const Result<ZozavTonePayload> tone = ZozavTonePayload::fromJson(json);
        QVERIFY(tone);
        const QJsonObject object = writtenObject(tone.value());
        QCOMPARE(object.keys(), (QStringList { QStringLiteral("meta"), QStringLiteral("sigpath") }));
        QCOMPARE(object.value(QStringLiteral("meta")).toObject().keys(),
            (QStringList { QStringLiteral("description"), QStringLiteral("icon"), QStringLiteral("id"),
                QStringLiteral("name"), QStringLiteral("version") }));
        const QJsonObject effect = object.value(QStringLiteral("sigpath")).toArray().at(0).toObject();
        QCOMPARE(effect.keys(),
            (QStringList { QStringLiteral("active"), QStringLiteral("dspId"), QStringLiteral("params") }));
        const QJsonObject param = effect.value(QStringLiteral("params")).toArray().at(0).toObject();
        QCOMPARE(param.keys(), (QStringList { QStringLiteral("index"), QStringLiteral("value") }));
        // Both members must be written as JSON numbers, whatever form the input took.
        QVERIFY(param.value(QStringLiteral("index")).isDouble());
        QVERIFY(param.value(QStringLiteral("value")).isDouble());
    }

    void floatsWriteShortAndReadBackExactly_data()
    {
        QTest::addColumn<float>("value");
        // An empty text means only the round trip is checked, for values whose written form is not
        // fixed here.
        QTest::addColumn<QString>("text"); // the written number, when it is predictable

        QTest::newRow("0.1") << 0.1f << QStringLiteral("0.1");
        QTest::newRow("0.7") << 0.7f << QStringLiteral("0.7");
        QTest::newRow("one third") << 1.0f / 3.0f << QStringLiteral("0.33333334");
        QTest::newRow("tempo") << 120.0f << QStringLiteral("120");
        QTest::newRow("zero") << 0.0f << QStringLiteral("0");
        QTest::newRow("negative") << -0.5f << QStringLiteral("-0.5");
        // Small magnitudes are written with an exponent that has at least two digits.
        QTest::newRow("tiny") << 1e-8f << QStringLiteral("1e-08");
        QTest::newRow("largest") << std::numeric_limits<float>::max() << QString();
        QTest::newRow("smallest subnormal") << std::numeric_limits<float>::denorm_min() << QString();
        // Its shortest text read through a double rounds to a neighbour.
        QTest::newRow("double-rounding trap") << 7.038531e-26f << QString();
    }

    // The searches need compact output with no spaces. "bpm" is followed by another key, and
    // "value" sorts after "index", so it closes its parameter object.
    void floatsWriteShortAndReadBackExactly()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        const ZozavTonePayload tone = toneWithFloats(value, value);
        const Result<QByteArray> json = tone.toJson();
        QVERIFY(json);
        if (!text.isEmpty()) {
            QVERIFY2(json.value().contains("\"bpm\":" + text.toUtf8() + ","), json.value().constData());
            QVERIFY2(json.value().contains("\"value\":" + text.toUtf8() + "}"), json.value().constData());
        }
        const Result<ZozavTonePayload> back = ZozavTonePayload::fromJson(json.value());
        QVERIFY(back);
        QCOMPARE(bits(*back->bpm), bits(value));
        QCOMPARE(bits(back->sigpath[0].params[0].value), bits(value));
    }

    // A fixed seed makes the 20000 bit patterns the same on every run. Raw bit patterns reach
    // subnormals and every exponent, and NaN and infinities are skipped because they cannot be
    // written.
    void randomFloatsSurviveAWriteAndRead()
    {
        QRandomGenerator random(20240611);
        for (int i = 0; i < 20000; ++i) {
            const float value = std::bit_cast<float>(random.generate());
            if (!std::isfinite(value))
                continue;
            const Result<QByteArray> json = toneWithFloats(value, value).toJson();
            QVERIFY(json);
            const Result<ZozavTonePayload> back = ZozavTonePayload::fromJson(json.value());
            QVERIFY(back);
            // Only a zero is allowed to come back with different bits, so a negative zero may
            // return as positive zero. Nine significant digits in the message are enough to tell
            // any two floats apart.
            if (bits(back->sigpath[0].params[0].value) != bits(value) && value != 0.0f)
                QFAIL(qPrintable(QStringLiteral("%1 came back as %2")
                                     .arg(double(value), 0, 'g', 9)
                                     .arg(double(back->sigpath[0].params[0].value), 0, 'g', 9)));
        }
    }

    void nonFiniteNumbersCannotBeWritten_data()
    {
        // The where column chooses which of the four float fields holds the non-finite value.
        QTest::addColumn<int>("where"); // 0 bpm, 1 loudness, 2 extraGain, 3 parameter value
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("path");

        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("NaN tempo") << 0 << nan << QStringLiteral("$.bpm");
        QTest::newRow("infinite loudness") << 1 << inf << QStringLiteral("$.loudness");
        QTest::newRow("negative infinite gain") << 2 << -inf << QStringLiteral("$.extraGain");
        QTest::newRow("NaN parameter") << 3 << nan << QStringLiteral("$.sigpath[0].params[0].value");
    }

    void nonFiniteNumbersCannotBeWritten()
    {
        QFETCH(int, where);
        QFETCH(float, value);
        QFETCH(QString, path);
        // Every other field starts finite, so any failure can only come from the field under test.
        ZozavTonePayload tone = toneWithFloats(120.0f, 0.5f);
        switch (where) {
        case 0:
            tone.bpm = value;
            break;
        case 1:
            tone.loudness = value;
            break;
        case 2:
            tone.extraGain = value;
            break;
        default:
            tone.sigpath[0].params[0].value = value;
            break;
        }
        // Compact and pretty writing must both refuse, naming the same path.
        for (auto format : { ZozavTonePayload::JsonFormat::Compact, ZozavTonePayload::JsonFormat::Pretty }) {
            const Result<QByteArray> json = tone.toJson(format);
            QVERIFY(!json);
            QVERIFY2(json.error().startsWith(path + QLatin1Char(':')), qPrintable(json.error()));
        }
    }

    // Expects four-space indentation and keys sorted alphabetically both at the top level and
    // inside meta, checked by the order of their first occurrences. The pretty text must still
    // read back to an equal tone.
    void prettyOutputIsIndentedWithSortedKeys()
    {
        const Result<ZozavTonePayload> tone
            = ZozavTonePayload::fromJson(fixture("tone-payload-seven-effects.json"));
        QVERIFY(tone);
        const Result<QByteArray> pretty = tone->toJson(ZozavTonePayload::JsonFormat::Pretty);
        QVERIFY(pretty);
        const QByteArray &text = pretty.value();
        QVERIFY(text.contains("\n    \"bpm\": 96.5,\n"));
        QVERIFY(text.contains("\"loudness\": 0.7,"));
        const QByteArrayList topLevel
            = { "\"bpm\"", "\"extraGain\"", "\"loudness\"", "\"meta\"", "\"sigpath\"" };
        const QByteArrayList inMeta = { "\"description\"", "\"icon\"", "\"id\"", "\"name\"", "\"version\"" };
        for (const QByteArrayList &keys : { topLevel, inMeta }) {
            for (qsizetype i = 1; i < keys.size(); ++i)
                QVERIFY2(text.indexOf(keys[i - 1]) < text.indexOf(keys[i]), keys[i].constData());
        }
        const Result<ZozavTonePayload> back = ZozavTonePayload::fromJson(text);
        QVERIFY(back);
        QVERIFY(back.value() == tone.value());
    }
};

QTEST_GUILESS_MAIN(TonePayloadTest)
#include "tst_tonepayload.moc"
