// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudTone.h"
#include "CloudToneFields.h"
#include "CloudToneListingReader.h"
#include "JsonBudget.h"
#include "JsonObjectReader.h"

#include <QFile>
#include <QTest>

namespace {

// JSON written with ' for " (the meta-object compiler misreads \" in raw
// strings).
QByteArray j(const char *text)
{
    // Every ' becomes ", so a \' in the source ends up as \" inside a JSON string. For example,
    // j("{'a': 'b\'c'}") yields {"a": "b\"c"}. The output can never hold a bare apostrophe.
    return QByteArray(text).replace('\'', '"');
}

// One tone as the content service writes it: keys in byte order.
const QByteArray serviceTone
    = j(R"({'_id': '64f0c0ffee0001', 'active_effects': 'bias.noisegate,LA2AComp,Booster,EVH',
 'category': 'rock', 'comments_list': ['c-1'], 'created_on': '2023-08-31T10:15:00Z',
 'creator': {'_id': 'u-100', 'userprofile': {'_id': 'u-100', 'followed': false, 'full_name': 'Ed Van',
   'profile_image_url': 'https://images.example.test/u-100.png', 'profile_thumb_url': null}},
 'creator_id': 'u-100', 'description': 'Hot-rodded plexi', 'image_url': 'https://images.example.test/t.png',
 'is_featured': true, 'license_tier': 'free', 'name': 'Brown Sound', 'num_comments': 3, 'num_downloads': 1200,
 'num_likes': 42, 'preset_data': '{\'meta\':{\'name\':\'Brown Sound\'},\'sigpath\':[{\'dspId\':\'EVH\'}]}',
 'preset_features': ['amp', 'fx'], 'preset_for': 'zozav', 'preset_meta': {'dspId': ['bias.noisegate', 'EVH']},
 'preset_scene': ['live', 'studio'], 'rating_avg': 4, 'rating_count': 11, 'rating_sum': 45,
 'signal_chain_type': 'in1', 'status': 1, 'tags': ['rock', 'lead'], 'thumb_url': 'https://images.example.test/s.png',
 'updated_on': '2023-09-02T08:00:00.123Z', 'user_liked': false, 'version': {'major': 1, 'minor': 3}})");

// The service's tone's "preset_data" member.
const QByteArray servicePresetData
    = j(R"('preset_data': '{\'meta\':{\'name\':\'Brown Sound\'},\'sigpath\':[{\'dspId\':\'EVH\'}]}')");

// The service's tone with `from` (which must occur) replaced by `to`.
QByteArray toneWith(const QByteArray &from, const QByteArray &to)
{
    // Stopping the whole run here keeps a row from quietly testing the unchanged tone when its
    // search text no longer matches after serviceTone is edited. Only this first pattern is
    // checked; later .replace calls chained by the rows are not.
    if (!serviceTone.contains(from))
        qFatal("no %s in the tone", from.constData());
    // The constant is copied before replace() runs, because replace() changes its object in place.
    // Every occurrence of `from` is replaced, not just the first.
    return QByteArray(serviceTone).replace(from, to);
}

// Wraps one tone into a listing with no white space, so a caller can strip the first and last byte
// to get the tone back.
QByteArray listOf(const QByteArray &tone)
{
    return '[' + tone + ']';
}

// Loads a JSON file from the test data directory, which is fixed at build time by
// AMPWRIGHT_TEST_DATA_DIR.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/") + QLatin1String(name));
    // A missing fixture aborts the run instead of feeding an empty body to a row that expects
    // tones.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The listing decoded through the JSON document.
Result<QList<CloudTone>> generalDecoding(const QByteArray &json)
{
    // This generic JSON-document decode is the reference: each fast-reader result is compared
    // against it with firstDifference.
    return decodeJsonList<CloudTone>(json);
}

} // namespace

// Checks that CloudToneListingReader either decodes a listing to the same tones as the general
// decoder, or declines it so the general decoder's result and error text stand unchanged.
class tst_CloudToneListingReader : public QObject
{
    Q_OBJECT

private slots:
    void readsListingsAsTheGeneralDecoderDoes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qsizetype>("count");
        // A null QString means the row does not check the name. The rows that do pass
        // QStringLiteral, which is never null.
        QTest::addColumn<QString>("name"); // the first tone's, when the row checks it

        // Two copies of the service tone, with keys in the service's byte order and no space after
        // the brackets or around the separating comma.
        QTest::newRow("the service's listing")
            << '[' + serviceTone + ',' + serviceTone + ']' << qsizetype(2) << QStringLiteral("Brown Sound");
        QTest::newRow("a listing in another key order")
            << fixture("toneshare-listing-three-tones.json") << qsizetype(3) << QStringLiteral("Brown Sound");
        // Surrounding white space around an empty array must still give zero tones, not a decline.
        QTest::newRow("an empty listing") << QByteArray(" [ ]\n") << qsizetype(0) << QString();
        // Nulls are written in place of five optional members. The general decoder must accept
        // each null, or this row fails at QFAIL in the test body.
        QTest::newRow("optional members null")
            << listOf(toneWith(j(R"('description': 'Hot-rodded plexi')"), j(R"('description': null)"))
                          .replace(j(R"('tags': ['rock', 'lead'])"), j(R"('tags': null)"))
                          .replace(j(R"('version': {'major': 1, 'minor': 3})"), j(R"('version': null)"))
                          .replace(j(R"('preset_meta': {'dspId': ['bias.noisegate', 'EVH']})"),
                              j(R"('preset_meta': null)"))
                          .replace(j(R"('license_tier': 'free')"), j(R"('license_tier': null)")))
            << qsizetype(1) << QString();
        // Each removal takes the member together with its trailing comma (and space), so the
        // object stays valid JSON.
        QTest::newRow("optional members absent") << listOf(
            toneWith(j(R"('description': 'Hot-rodded plexi', )"), "")
                .replace(j(R"('image_url': 'https://images.example.test/t.png', )"), "")
                .replace(
                    j(R"('preset_data': '{\'meta\':{\'name\':\'Brown Sound\'},\'sigpath\':[{\'dspId\':\'EVH\'}]}',)"),
                    "")
                .replace(j(R"('profile_image_url': 'https://images.example.test/u-100.png', )"), ""))
                                                 << qsizetype(1) << QString();
        // The name member gets a newline before the colon and a tab after it. The ", " → " ,\n "
        // replace then puts white space on both sides of every separating comma in the tone.
        QTest::newRow("white space around every token") << "\t[\r\n"
                + toneWith(j(R"('name': 'Brown Sound')"), "\"name\"\n:\t\"Brown Sound\"\r\n")
                      .replace(", ", " ,\n ")
                + " \n]\n " << qsizetype(1) << QStringLiteral("Brown Sound");
        // The unknown member packs negative, fractional and exponent-free numbers, literals,
        // escapes and empty nested containers. It is followed by a fractional unknown number and a
        // key outside ASCII. All of these must be skipped without changing the known fields.
        QTest::newRow("unknown members passed over") << listOf(toneWith(j(R"('name': 'Brown Sound')"),
            j(R"('extra': {'a': [1, -2.5, 0.25, 10.0, true, false, null, 'x\'y\u00e9', {'b': [[]], 'c': {}}]},)")
                + j(R"( 'name': 'Brown Sound', 'rating': -0.5, 'ünknown': 'ö')")))
                                                     << qsizetype(1) << QStringLiteral("Brown Sound");
        // Raw UTF-8 with two-, three- and four-byte sequences. The expected QString holds the
        // four-byte character as a surrogate pair.
        QTest::newRow("text beyond ASCII") << listOf(toneWith(
            j(R"('name': 'Brown Sound')"), "\"name\": \"Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xB8\""))
                                           << qsizetype(1) << QString::fromUtf16(u"Café – \U0001F3B8");
        QTest::newRow("every escape") << listOf(toneWith(
            j(R"('name': 'Brown Sound')"), j(R"('name': '\'A\\B\/C\b\f\n\r\t\u00e9\u20AC\ud83c\udfb8')")))
                                      << qsizetype(1)
                                      << QString::fromUtf16(u"\"A\\B/C\b\f\n\r\t\u00e9\u20ac\U0001F3B8");
        // Zero, a negative value and 999999999999999, the largest 15-digit count. The decline rows
        // show that a 16-digit count is left to the general decoder.
        QTest::newRow("whole numbers at the edges")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 0)"))
                          .replace(j(R"('rating_sum': 45)"), j(R"('rating_sum': -12)"))
                          .replace(j(R"('num_downloads': 1200)"), j(R"('num_downloads': 999999999999999)")))
            << qsizetype(1) << QString();
    }

    void readsListingsAsTheGeneralDecoderDoes()
    {
        QFETCH(QByteArray, json);
        QFETCH(qsizetype, count);
        QFETCH(QString, name);

        const Result<QList<CloudTone>> general = generalDecoding(json);
        // Every row here must be valid for the reference decoder. Otherwise the comparison below
        // would have nothing to compare against.
        if (!general)
            QFAIL(qPrintable(general.error()));
        // Here the fast reader must take the listing. Returning nullopt is a failure even though
        // callers would fall back.
        const std::optional<QList<CloudTone>> direct = CloudToneListingReader::read(json);
        QVERIFY(direct);
        QCOMPARE(direct->size(), count);
        // An empty string from firstDifference means every field of every tone matched.
        QCOMPARE(firstDifference(*direct, *general), QString());
        if (!name.isNull())
            QCOMPARE(direct->first().name, name);

        // listFromJson is the entry point callers use. It must give the same tones whichever path
        // it takes internally.
        const Result<QList<CloudTone>> listed = CloudTone::listFromJson(json);
        QVERIFY(listed);
        QCOMPARE(firstDifference(*listed, *general), QString());
    }

    // A "preset_data" longer in UTF-8 than any tone is dropped as it is
    // read, by both decoders alike, so a listing never carries it further.
    void presetDataLongerThanAnyToneIsDropped_data()
    {
        QTest::addColumn<QByteArray>("presetData"); // as written in the JSON string
        QTest::addColumn<bool>("kept");

        // The limit applies to the decoded UTF-8 length, not to the escaped text in the JSON.
        const qsizetype maximum = JsonBudget::tonePayload().maximumBytes;
        QTest::newRow("at the size of a tone") << QByteArray(maximum, 'a') << true;
        QTest::newRow("a byte past it") << QByteArray(maximum + 1, 'a') << false;
        // Two bytes times maximum / 2 equals the limit only when maximum is even. The kept check
        // in the test body requires exactly that.
        QTest::newRow("two-byte letters at the size") << QByteArray("\xC3\xA9").repeated(maximum / 2) << true;
        QTest::newRow("two-byte letters a byte past it")
            << QByteArray("\xC3\xA9").repeated(maximum / 2) + 'a' << false;
        QTest::newRow("escapes six times as long as their text, at the size")
            << QByteArray("\\u0041").repeated(maximum) << true;
        QTest::newRow("the same escapes a byte past it")
            << QByteArray("\\u0041").repeated(maximum + 1) << false;
        // Inside a JSON string these brackets are plain characters: 7 × 300,000 = 2,100,000 bytes
        // of text, which is dropped as too large.
        QTest::newRow("megabytes of small containers") << QByteArray("[[[]]],").repeated(300'000) << false;
    }

    void presetDataLongerThanAnyToneIsDropped()
    {
        QFETCH(QByteArray, presetData);
        QFETCH(bool, kept);
        // servicePresetData must match serviceTone's member byte for byte, or toneWith stops the
        // run.
        const QByteArray toneJson = toneWith(servicePresetData, "\"preset_data\": \"" + presetData + '"');
        const QByteArray json = listOf(toneJson);

        const Result<QList<CloudTone>> general = generalDecoding(json);
        if (!general)
            QFAIL(qPrintable(general.error()));
        const std::optional<QList<CloudTone>> direct = CloudToneListingReader::read(json);
        QVERIFY(direct);
        QCOMPARE(firstDifference(*direct, *general), QString());
        // The details of one tone, read alike.
        const std::optional<CloudTone> one = CloudToneListingReader::readOne(toneJson);
        QVERIFY(one);
        QCOMPARE(firstDifference(*one, general->first()), QString());
        const CloudTone &tone = direct->first();
        QCOMPARE(tone.presetData.has_value(), kept);
        // A dropped payload is not silently lost: the flag records it, and it is set exactly when
        // presetData is empty.
        QCOMPARE(tone.presetDataTooLarge, !kept);
        if (kept)
            QVERIFY(tone.presetData->toUtf8().size() == JsonBudget::tonePayload().maximumBytes);
    }

    // Everything the reader does not take on is declined, and the listing
    // then decodes (or fails, in the same words) as it always did.
    void leavesEverythingElseToTheGeneralDecoder_data()
    {
        QTest::addColumn<QByteArray>("json");

        const QByteArray tone = serviceTone;
        QTest::newRow("a tone, not a listing") << tone;
        QTest::newRow("an empty body") << QByteArray();
        QTest::newRow("white space only") << QByteArray(" \n");
        // Trailing commas are not standard JSON.
        QTest::newRow("a comma after the last tone") << '[' + tone + ",]";
        // chopped(1) removes the tone's closing brace, so the object ends in ",}".
        QTest::newRow("a comma after the last member") << '[' + tone.chopped(1) + ",}]";
        QTest::newRow("something after the listing") << listOf(tone) + " x";
        QTest::newRow("two listings") << listOf(tone) + listOf(tone);
        // A UTF-8 byte order mark before the array.
        QTest::newRow("a byte order mark") << "\xEF\xBB\xBF" + listOf(tone);
        QTest::newRow("a string cut short") << QByteArray(j(R"([{'_id': '64f0)"));
        QTest::newRow("a literal cut short")
            << listOf(toneWith(j(R"('user_liked': false)"), j(R"('user_liked': fals)")));
        QTest::newRow("a bad escape")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown\x')")));
        QTest::newRow("a leading zero")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 042)")));
        QTest::newRow("a count written with a fraction")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 42.0)")));
        QTest::newRow("a fractional count")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 4.5)")));
        QTest::newRow("a count with an exponent")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 1e2)")));
        // 9007199254740991 is exact as a double, yet the reader still declines it because it has
        // 16 digits.
        QTest::newRow("a count of 16 digits")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 9007199254740991)")));
        QTest::newRow("a count beyond 2^53")
            << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': 9007199254740992)")));
        QTest::newRow("negative zero") << listOf(toneWith(j(R"('num_likes': 42)"), j(R"('num_likes': -0)")));
        // Numbers in unknown members are scanned too: -0.0 and 1E400 are declined even though no
        // field takes them.
        QTest::newRow("negative zero passed over")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown Sound', 'x': -0.0)")));
        QTest::newRow("an exponent passed over")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown Sound', 'x': 1E400)")));
        // The general decoder's handling of a repeated key, whichever value wins, is left to it
        // alone.
        QTest::newRow("a repeated key") << listOf(
            toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown Sound', 'name': 'Other')")));
        QTest::newRow("a missing key") << listOf(toneWith(j(R"('_id': '64f0c0ffee0001', )"), ""));
        QTest::newRow("a missing nested key") << listOf(toneWith(j(R"('followed': false, )"), ""));
        QTest::newRow("a required null")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': null)")));
        QTest::newRow("a boolean as text")
            << listOf(toneWith(j(R"('is_featured': true)"), j(R"('is_featured': 'yes')")));
        QTest::newRow("a null in a list of texts")
            << listOf(toneWith(j(R"('tags': ['rock', 'lead'])"), j(R"('tags': ['rock', null])")));
        QTest::newRow("a version of text") << listOf(toneWith(j(R"('major': 1)"), j(R"('major': '1')")));
        // The rows from here through "a sequence cut short" are malformed UTF-8 that the reader
        // must not try to repair.
        QTest::newRow("an overlong form")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown \xC0\xAF\""));
        QTest::newRow("a lone continuation byte")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown \x80\""));
        QTest::newRow("a surrogate in UTF-8")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown \xED\xA0\x80\""));
        QTest::newRow("beyond U+10FFFF")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown \xF4\x90\x80\x80\""));
        QTest::newRow("a sequence cut short")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown \xE2\x82\""));
        QTest::newRow("bad UTF-8 in a key passed over")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown Sound\", \"\xFF\": 1"));
        // Unpaired surrogate escapes, and a high surrogate followed by an ordinary escape.
        QTest::newRow("a lone high surrogate")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown \ud800')")));
        QTest::newRow("a lone low surrogate")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown \udc00 x')")));
        QTest::newRow("a high surrogate before a letter")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown \ud83c\u0041')")));
        // An escaped U+0000 and noncharacters, which the reader declines even when they are well
        // formed.
        QTest::newRow("an escaped U+0000")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown \u0000')")));
        QTest::newRow("an escaped noncharacter")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('name': 'Brown \uFFFF')")));
        QTest::newRow("a noncharacter in UTF-8")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown \xEF\xB7\x90\""));
        QTest::newRow("a raw tab in a text")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), "\"name\": \"Brown\tSound\""));
        // Keys are matched on their raw bytes. An escaped spelling of a known key makes the reader
        // decline.
        QTest::newRow("an escaped key")
            << listOf(toneWith(j(R"('name': 'Brown Sound')"), j(R"('n\u0061me': 'Brown Sound')")));
        // Even text too long to keep is still checked for valid escapes, so a bad escape at its
        // end makes the reader decline.
        QTest::newRow("a bad escape in a preset_data too long to keep") << listOf(toneWith(
            servicePresetData, "\"preset_data\": \"" + QByteArray("\\u0041").repeated(300'000) + "\\x\""));
        // Seventy nested arrays inside an unknown member.
        QTest::newRow("nesting deeper than the reader goes") << listOf(toneWith(j(R"('name': 'Brown Sound')"),
            j(R"('name': 'Brown Sound', 'deep': )") + QByteArray(70, '[') + QByteArray(70, ']')));
    }

    void leavesEverythingElseToTheGeneralDecoder()
    {
        QFETCH(QByteArray, json);

        // Declining means returning nullopt, never a partial list.
        QVERIFY(!CloudToneListingReader::read(json));
        // One tone alone, cut out of a listing of one, is declined alike.
        if (json.startsWith('[') && json.endsWith(']'))
            QVERIFY(!CloudToneListingReader::readOne(json.mid(1, json.size() - 2)));

        const Result<QList<CloudTone>> general = generalDecoding(json);
        const Result<QList<CloudTone>> listed = CloudTone::listFromJson(json);
        // Either both succeed with equal tones or both fail with the same error text. So the fast
        // path cannot change what callers see.
        QCOMPARE(bool(listed), bool(general));
        if (general)
            QCOMPARE(firstDifference(*listed, *general), QString());
        else
            QCOMPARE(listed.error(), general.error());
    }
};

// No QApplication object is created, because the tests need no event loop or GUI.
QTEST_APPLESS_MAIN(tst_CloudToneListingReader)
#include "tst_cloudtonelistingreader.moc"
