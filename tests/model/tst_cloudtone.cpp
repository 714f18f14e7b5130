// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudTone.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

// Reads a file from the directory given by the AMPWRIGHT_TEST_DATA_DIR build definition. qFatal
// ends the whole run if it is missing, rather than failing one test.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The three-tone fixture. Index 0 has every member filled, index 1 is minimal, and index 2 writes
// several members as null, as decodesAListing checks.
QJsonArray listing()
{
    return QJsonDocument::fromJson(fixture("toneshare-listing-three-tones.json")).array();
}

// Sets (or with an empty `json`, removes) the member at `keys` below `object`.
QJsonObject withMember(QJsonObject object, QStringList keys, const QByteArray &json)
{
    // Consumes the first key and recurses into that member. A missing or non-object member becomes
    // an empty object via toObject. Each level is inserted back on return because QJsonObject
    // values are copies.
    const QString key = keys.takeFirst();
    if (!keys.isEmpty()) {
        object.insert(key, withMember(object.value(key).toObject(), keys, json));
    } else if (json.isEmpty()) {
        object.remove(key);
    } else {
        // Wraps the text in brackets because QJsonDocument::fromJson only accepts an array or
        // object at the top, so bare values such as null or 4.5 must be parsed as an array
        // element.
        object.insert(key, QJsonDocument::fromJson("[" + json + "]").array().at(0));
    }
    return object;
}

// "$" is the root path that decoding errors are prefixed with. qFatal ends the run if the fixture
// tone does not decode.
CloudTone decodedTone(const QJsonObject &object)
{
    const Result<CloudTone> tone = CloudTone::fromJson(QJsonValue(object), QStringLiteral("$"));
    if (!tone)
        qFatal("tone does not decode: %s", qPrintable(tone.error()));
    return tone.value();
}

// A fixed bpm, one Twin slot and the id "meta-id" let normalizedPayload check that everything
// except the four meta texts passes through unchanged.
ZozavTonePayload payloadWithMeta(
    const QString &name, const QString &icon, const QString &description, const QString &version)
{
    ZozavTonePayload payload;
    payload.bpm = 98.0f;
    payload.sigpath = { { true, QStringLiteral("Twin"), { { 0, 0.25f } } } };
    payload.meta = { name, icon, description, version, QStringLiteral("meta-id") };
    return payload;
}

} // namespace

// QFETCH and addColumn need these optional types registered as meta types.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<CloudToneVersion>)

class CloudToneTest : public QObject
{
    Q_OBJECT
private slots:
    // Decodes the three-tone fixture and checks one tone with every member present, one minimal,
    // and one with nulls.
    void decodesAListing()
    {
        const Result<QList<CloudTone>> tones
            = CloudTone::listFromJson(fixture("toneshare-listing-three-tones.json"));
        QVERIFY2(tones, qPrintable(tones ? QString() : tones.error()));
        QCOMPARE(tones->size(), 3);

        const CloudTone &full = tones->at(0);
        QCOMPARE(full.id, QStringLiteral("64f0c0ffee0001"));
        QCOMPARE(full.description, std::optional<QString>(QStringLiteral("Hot-rodded plexi into a phaser")));
        QCOMPARE(full.tags, std::optional<QStringList>({ QStringLiteral("rock"), QStringLiteral("lead") }));
        QCOMPARE(full.isFeatured, true);
        QCOMPARE(full.presetScene, (QStringList { QStringLiteral("live"), QStringLiteral("studio") }));
        QCOMPARE(full.licenseTier, std::optional<QString>(QStringLiteral("free")));
        QCOMPARE(full.numLikes, 42);
        QCOMPARE(full.numDownloads, 1200);
        // rating_avg is stored as an integer. Its JSON value must be whole, as the listingMembers
        // rows show.
        QCOMPARE(full.ratingAvg, 4);
        QCOMPARE(full.updatedOn, QStringLiteral("2023-09-02T08:00:00.123Z"));
        QVERIFY(full.version == (CloudToneVersion { 1, 3 }));
        // preset_data is kept as raw JSON text, not parsed, so only its opening characters are
        // checked.
        QVERIFY(full.presetData && full.presetData->startsWith(QLatin1String("{\"bpm\"")));
        QCOMPARE(full.presetMeta->dspId.size(), 7);
        QCOMPARE(full.creator.userprofile.fullName, QStringLiteral("Eddie Example"));
        QCOMPARE(full.creator.userprofile.profileThumbUrl, std::nullopt);
        QCOMPARE(full.commentsList.size(), 3);
        QCOMPARE(full.userLiked, true);

        const CloudTone &minimal = tones->at(1);
        QCOMPARE(minimal.description, std::nullopt);
        QCOMPARE(minimal.tags, std::nullopt);
        QCOMPARE(minimal.presetFeatures, std::nullopt);
        QCOMPARE(minimal.licenseTier, std::nullopt);
        // A member written as null decodes as absent, the same as a missing member.
        QCOMPARE(minimal.imageUrl, std::nullopt); // written as null
        QCOMPARE(minimal.thumbUrl, std::nullopt);
        QVERIFY(!minimal.version && !minimal.presetData && !minimal.presetMeta);
        QVERIFY(minimal.presetScene.isEmpty());
        QCOMPARE(minimal.creator.userprofile.followed, true);

        const CloudTone &thumb = tones->at(2);
        QCOMPARE(thumb.description, std::nullopt); // null
        QCOMPARE(thumb.tags, std::nullopt); // null
        QVERIFY(!thumb.version); // null
        QCOMPARE(thumb.creator.userprofile.profileImageUrl, std::nullopt);
    }

    // A single tone that fails to decode fails the whole listing. The error starts with the path
    // of that tone and member.
    void oneBadToneFailsTheListing()
    {
        const Result<QList<CloudTone>> tones
            = CloudTone::listFromJson(fixture("toneshare-listing-fractional-rating.json"));
        QVERIFY(!tones);
        QVERIFY2(tones.error().startsWith(QLatin1String("$[1].rating_avg:")), qPrintable(tones.error()));
    }

    // Each row changes one member of tone 1 and either expects the listing to decode or gives the
    // path the error must begin with.
    void listingMembers_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("json"); // empty: the member is removed
        QTest::addColumn<QString>("failurePath"); // empty: the listing still decodes

        const auto k = [](std::initializer_list<const char *> keys) {
            QStringList list;
            for (const char *key : keys)
                list << QLatin1String(key);
            return list;
        };
        // user_liked is required and must be a boolean. Both a missing member and null fail.
        QTest::newRow("no user_liked")
            << k({ "user_liked" }) << QByteArray() << QStringLiteral("$[1].user_liked");
        QTest::newRow("null user_liked")
            << k({ "user_liked" }) << QByteArray("null") << QStringLiteral("$[1].user_liked");
        QTest::newRow("fractional rating")
            << k({ "rating_avg" }) << QByteArray("4.5") << QStringLiteral("$[1].rating_avg");
        // 4.0 is accepted because its value is whole. It is the JSON value that is checked, not
        // how it is written.
        QTest::newRow("whole rating with a fraction")
            << k({ "rating_avg" }) << QByteArray("4.0") << QString();
        QTest::newRow("likes as text")
            << k({ "num_likes" }) << QByteArray("\"3\"") << QStringLiteral("$[1].num_likes");
        QTest::newRow("likes beyond 64 bits")
            << k({ "num_likes" }) << QByteArray("1e19") << QStringLiteral("$[1].num_likes");
        // The edges of 64 bits would overflow on the next like or unlike.
        QTest::newRow("likes at -2^63")
            << k({ "num_likes" }) << QByteArray("-9223372036854775808") << QStringLiteral("$[1].num_likes");
        QTest::newRow("likes at 2^63-1")
            << k({ "num_likes" }) << QByteArray("9223372036854775807") << QStringLiteral("$[1].num_likes");
        // Counts must lie within ±(2^53−1), where doubles represent every integer exactly. 2^53 is
        // already rejected and 2^53−1 is accepted.
        QTest::newRow("likes at 2^53")
            << k({ "num_likes" }) << QByteArray("9007199254740992") << QStringLiteral("$[1].num_likes");
        QTest::newRow("likes at 2^53-1") << k({ "num_likes" }) << QByteArray("9007199254740991") << QString();
        QTest::newRow("likes at -(2^53-1)")
            << k({ "num_likes" }) << QByteArray("-9007199254740991") << QString();
        QTest::newRow("id as number") << k({ "_id" }) << QByteArray("7") << QStringLiteral("$[1]._id");
        QTest::newRow("no name") << k({ "name" }) << QByteArray() << QStringLiteral("$[1].name");
        QTest::newRow("no comments list")
            << k({ "comments_list" }) << QByteArray() << QStringLiteral("$[1].comments_list");
        // The error path reaches into arrays: a number inside preset_scene is reported at index
        // [0].
        QTest::newRow("scene of numbers")
            << k({ "preset_scene" }) << QByteArray("[1]") << QStringLiteral("$[1].preset_scene[0]");
        // description is optional. A missing member is accepted, but a value of the wrong type
        // fails.
        QTest::newRow("no description") << k({ "description" }) << QByteArray() << QString();
        QTest::newRow("description as number")
            << k({ "description" }) << QByteArray("1") << QStringLiteral("$[1].description");
        QTest::newRow("null tags") << k({ "tags" }) << QByteArray("null") << QString();
        QTest::newRow("tags as text")
            << k({ "tags" }) << QByteArray("\"rock\"") << QStringLiteral("$[1].tags");
        QTest::newRow("preset data as number")
            << k({ "preset_data" }) << QByteArray("5") << QStringLiteral("$[1].preset_data");
        // A version object must contain major. An empty object fails at version.major, and a
        // fractional minor fails at version.minor.
        QTest::newRow("empty version")
            << k({ "version" }) << QByteArray("{}") << QStringLiteral("$[1].version.major");
        QTest::newRow("fractional minor") << k({ "version" }) << QByteArray(R"({"major": 1, "minor": 2.5})")
                                          << QStringLiteral("$[1].version.minor");
        QTest::newRow("meta identifiers as text")
            << k({ "preset_meta" }) << QByteArray(R"({"dspId": "Twin"})")
            << QStringLiteral("$[1].preset_meta.dspId");
        QTest::newRow("profile without followed")
            << k({ "creator", "userprofile", "followed" }) << QByteArray()
            << QStringLiteral("$[1].creator.userprofile.followed");
        QTest::newRow("profile image as number")
            << k({ "creator", "userprofile", "profile_image_url" }) << QByteArray("1")
            << QStringLiteral("$[1].creator.userprofile.profile_image_url");
        // creator must be an object. Both null and an array fail.
        QTest::newRow("null creator")
            << k({ "creator" }) << QByteArray("null") << QStringLiteral("$[1].creator");
        QTest::newRow("creator as array")
            << k({ "creator" }) << QByteArray("[]") << QStringLiteral("$[1].creator");
        // Unknown members are ignored. Member names are case-sensitive, so User_Liked is just
        // another unknown member, and the real user_liked is still present.
        QTest::newRow("unknown member")
            << k({ "download_count_v2" }) << QByteArray("{\"a\": [1]}") << QString();
        QTest::newRow("key in other letter case") << k({ "User_Liked" }) << QByteArray("true") << QString();
    }

    void listingMembers()
    {
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, json);
        QFETCH(QString, failurePath);
        QJsonArray tones = listing();
        // QJsonArray holds values, so the edited copy must be assigned back to position 1.
        tones[1] = withMember(tones[1].toObject(), keys, json);
        const Result<QList<CloudTone>> decoded = CloudTone::listFromJson(QJsonDocument(tones).toJson());
        if (failurePath.isEmpty()) {
            QVERIFY2(decoded, qPrintable(decoded ? QString() : decoded.error()));
            QCOMPARE(decoded->size(), 3);
            return;
        }
        QVERIFY(!decoded);
        // The colon is required after the path, so a row expecting one member cannot pass on an
        // error for a longer member name sharing its prefix.
        QVERIFY2(decoded.error().startsWith(failurePath + QLatin1Char(':')), qPrintable(decoded.error()));
    }

    // listFromJson requires a top-level array and accepts an empty one. fromJson requires a single
    // object.
    void aListingIsAnArray()
    {
        QVERIFY(!CloudTone::listFromJson(QJsonDocument(listing().at(0).toObject()).toJson()));
        QVERIFY(CloudTone::listFromJson("[]"));
        QVERIFY(CloudTone::fromJson(QJsonDocument(listing().at(0).toObject()).toJson()));
        QVERIFY(!CloudTone::fromJson(QByteArray("[]")));
    }

    // Equality and the hash depend only on id, numLikes and userLiked. Changes to name, preset
    // data or rating sum leave both unchanged.
    void equalityAndHashFollowIdAndLikes()
    {
        const CloudTone tone = decodedTone(listing().at(0).toObject());
        CloudTone renamed = tone;
        renamed.name = QStringLiteral("Another name");
        renamed.presetData.reset();
        renamed.ratingSum = 0;
        QVERIFY(renamed == tone);
        QCOMPARE(qHash(renamed), qHash(tone));
        QCOMPARE(qHash(renamed, 7), qHash(tone, 7));

        CloudTone unliked = tone;
        unliked.userLiked = !tone.userLiked;
        QVERIFY(!(unliked == tone));
        CloudTone moreLikes = tone;
        moreLikes.numLikes += 1;
        QVERIFY(!(moreLikes == tone));
        CloudTone otherId = tone;
        otherId.id += QLatin1Char('x');
        QVERIFY(!(otherId == tone));

        // renamed equals tone, so the set keeps tone, unliked and moreLikes: three elements.
        const QSet<CloudTone> set { tone, renamed, unliked, moreLikes };
        QCOMPARE(set.size(), 3);
    }

    // The nested records, unlike CloudTone, compare and hash every field. An optional that is
    // present but empty differs from an absent one, and swapped major and minor differ.
    void nestedRecordsCompareAllFields()
    {
        const CloudTone tone = decodedTone(listing().at(0).toObject());
        CloudToneCreatorProfile profile = tone.creator.userprofile;
        QCOMPARE(qHash(profile), qHash(tone.creator.userprofile));
        profile.profileThumbUrl = QString();
        QVERIFY(!(profile == tone.creator.userprofile)); // present but empty differs from absent
        QVERIFY(qHash(profile) != qHash(tone.creator.userprofile));
        QVERIFY(!(CloudToneVersion { 1, 3 } == CloudToneVersion { 1, 4 }));
        QVERIFY(!(CloudToneVersion { 1, 3 } == CloudToneVersion { 3, 1 }));
        QVERIFY(qHash(CloudToneVersion { 1, 3 }) != qHash(CloudToneVersion { 3, 1 }));
    }

    // Covers two choices. The category comes from the fourth preset_meta identifier when there are
    // at least four, and otherwise from the first amp in the comma list. The image is the image
    // address or the thumbnail, upgraded or rejected by scheme.
    void toneImage_data()
    {
        QTest::addColumn<QVariant>("metaIds"); // null: no preset_meta
        QTest::addColumn<QString>("activeEffects");
        QTest::addColumn<QVariant>("imageUrl");
        QTest::addColumn<QVariant>("thumbUrl");
        QTest::addColumn<bool>("isUrl");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("category");

        const QString image = QStringLiteral("https://img.test/a.png");
        const QString thumb = QStringLiteral("https://img.test/a-thumb.png");
        const QStringList seven = { QStringLiteral("bias.noisegate"), QStringLiteral("LA2AComp"),
            QStringLiteral("Booster"), QStringLiteral("EVH"), QStringLiteral("Flanger"),
            QStringLiteral("DelayMono"), QStringLiteral("bias.reverb") };
        QStringList fourthNotAnAmp = seven;
        fourthNotAnAmp[3] = QStringLiteral("DelayMono");
        const QStringList three = seven.mid(0, 3);

        QTest::newRow("fourth identifier decides")
            << QVariant(seven) << QStringLiteral("Twin") << QVariant(image) << QVariant(thumb) << true
            << image << int(AmpGainCategory::HighGain);
        // The fourth identifier is not an amp, yet the amp in the list is ignored. With four or
        // more identifiers the list is never read, and the category falls back to Clean.
        QTest::newRow("fourth not an amp, list not consulted")
            << QVariant(fourthNotAnAmp) << QStringLiteral("Plexi") << QVariant() << QVariant() << false
            << QString() << int(AmpGainCategory::Clean);
        QTest::newRow("three identifiers use the list")
            << QVariant(three) << QStringLiteral("LA2AComp,Booster,Plexi,Flanger") << QVariant()
            << QVariant(thumb) << true << thumb << int(AmpGainCategory::Crunch);
        // Without meta, the list is searched, and its empty entries are skipped before reaching
        // the amp.
        QTest::newRow("no meta uses the list")
            << QVariant() << QStringLiteral(",,Sunny3000,") << QVariant() << QVariant() << false << QString()
            << int(AmpGainCategory::Bass);
        QTest::newRow("no amp anywhere") << QVariant() << QStringLiteral("Flanger") << QVariant(image)
                                         << QVariant() << true << image << int(AmpGainCategory::Clean);
        // An empty image address counts as missing, so the thumbnail is used.
        QTest::newRow("empty image address falls back to the thumbnail")
            << QVariant(seven) << QString() << QVariant(QString(QLatin1String(""))) << QVariant(thumb) << true
            << thumb << int(AmpGainCategory::HighGain);
        // The scheme match is case-insensitive. An uppercase HTTP address becomes https, except
        // for loopback hosts, which keep http.
        QTest::newRow("http becomes https")
            << QVariant(seven) << QString() << QVariant(QStringLiteral("HTTP://img.test/a.png")) << QVariant()
            << true << image << int(AmpGainCategory::HighGain);
        QTest::newRow("loopback keeps http")
            << QVariant(seven) << QString() << QVariant(QStringLiteral("http://127.0.0.1:8080/a.png"))
            << QVariant() << true << QStringLiteral("http://127.0.0.1:8080/a.png")
            << int(AmpGainCategory::HighGain);
        // A non-http scheme, or an address that does not parse, gives the category image without
        // falling back to the thumbnail.
        QTest::newRow("file address shows the category")
            << QVariant(seven) << QString() << QVariant(QStringLiteral("file:///etc/passwd"))
            << QVariant(thumb) << false << QString() << int(AmpGainCategory::HighGain);
        QTest::newRow("unparsable image address, thumbnail not consulted")
            << QVariant(seven) << QString() << QVariant(QStringLiteral("https://img.test/a b.png"))
            << QVariant(thumb) << false << QString() << int(AmpGainCategory::HighGain);
    }

    // An invalid QVariant in a row means the member stays absent on the tone.
    void toneImage()
    {
        QFETCH(QVariant, metaIds);
        QFETCH(QString, activeEffects);
        QFETCH(QVariant, imageUrl);
        QFETCH(QVariant, thumbUrl);
        QFETCH(bool, isUrl);
        QFETCH(QString, address);
        QFETCH(int, category);

        CloudTone tone;
        if (metaIds.isValid())
            tone.presetMeta = CloudToneMeta { metaIds.toStringList() };
        tone.activeEffects = activeEffects;
        if (imageUrl.isValid())
            tone.imageUrl = imageUrl.toString();
        if (thumbUrl.isValid())
            tone.thumbUrl = thumbUrl.toString();

        const auto gain = AmpGainCategory(AmpGainCategory::Value(category));
        const ToneImage expected = isUrl ? ToneImage::url(address, gain) : ToneImage::category(gain);
        QVERIFY(tone.toneImage() == expected);
    }

    // Each row gives the payload's meta texts and the record's description and version, and states
    // the four meta texts expected after normalizedPayload.
    void normalizedPayload_data()
    {
        QTest::addColumn<QStringList>("meta"); // name, icon, description, version
        QTest::addColumn<std::optional<QString>>("cloudDescription");
        QTest::addColumn<std::optional<CloudToneVersion>>("cloudVersion");
        QTest::addColumn<QStringList>("expected");

        const QString cloudName = QStringLiteral("Cloud name");
        const auto meta = [](const char *n, const char *i, const char *d, const char *v) {
            return QStringList { QString::fromUtf8(n), QString::fromUtf8(i), QString::fromUtf8(d),
                QString::fromUtf8(v) };
        };
        const std::optional<QString> noDescription;
        const std::optional<CloudToneVersion> noVersion;

        // When every meta text is filled, name, icon, description and version are only trimmed,
        // and the record's description and version are not used.
        QTest::newRow("complete meta is only trimmed")
            << meta("Lead", " amp.png\n", "\tWarm ", " 1.2 ")
            << std::optional<QString>(QStringLiteral("cloud"))
            << std::optional<CloudToneVersion>(CloudToneVersion { 2, 5 })
            << meta("Lead", "amp.png", "Warm", "1.2");
        // A version of "0" or blank, after trimming, is replaced by the record's version written
        // as major.minor: {2, 5} gives "2.5". Without a record version it becomes "0".
        QTest::newRow("version 0 takes the cloud version")
            << meta("Lead", "i", "d", "0") << noDescription
            << std::optional<CloudToneVersion>(CloudToneVersion { 2, 5 }) << meta("Lead", "i", "d", "2.5");
        QTest::newRow("blank version takes the cloud version")
            << meta("Lead", "i", "d", " ") << noDescription
            << std::optional<CloudToneVersion>(CloudToneVersion { 1, 3 }) << meta("Lead", "i", "d", "1.3");
        QTest::newRow("empty version without cloud version")
            << meta("Lead", "i", "d", "") << noDescription << noVersion << meta("Lead", "i", "d", "0");
        QTest::newRow("padded 0 without cloud version")
            << meta("Lead", "i", "d", " 0 ") << noDescription << noVersion << meta("Lead", "i", "d", "0");
        // "0.0" is kept because only the text "0" or a blank counts as unset, not the numeric
        // value.
        QTest::newRow("version 0.0 stays")
            << meta("Lead", "i", "d", "0.0") << noDescription
            << std::optional<CloudToneVersion>(CloudToneVersion { 2, 5 }) << meta("Lead", "i", "d", "0.0");
        // A blank icon becomes "icon.png".
        QTest::newRow("blank icon") << meta("Lead", "   ", "d", "1") << noDescription << noVersion
                                    << meta("Lead", "icon.png", "d", "1");
        QTest::newRow("blank description without cloud description")
            << meta("Lead", "i", " \n ", "1") << noDescription << noVersion << meta("Lead", "i", "", "1");
        // A blank description takes the record's description exactly as stored, untrimmed. Without
        // one it becomes empty.
        QTest::newRow("blank description takes the cloud one untrimmed")
            << meta("Lead", "i", "", "1") << std::optional<QString>(QStringLiteral(" From the cloud "))
            << noVersion << meta("Lead", "i", " From the cloud ", "1");
        // The name is not trimmed. Only an empty name is replaced by the record's name.
        QTest::newRow("a name of one space stays")
            << meta(" ", "i", "d", "1") << noDescription << noVersion << meta(" ", "i", "d", "1");
        QTest::newRow("an empty name takes the record's")
            << meta("", "i", "d", "1") << noDescription << noVersion
            << QStringList { cloudName, QStringLiteral("i"), QStringLiteral("d"), QStringLiteral("1") };
    }

    void normalizedPayload()
    {
        QFETCH(QStringList, meta);
        QFETCH(std::optional<QString>, cloudDescription);
        QFETCH(std::optional<CloudToneVersion>, cloudVersion);
        QFETCH(QStringList, expected);

        CloudTone tone;
        tone.name = QStringLiteral("Cloud name");
        tone.description = cloudDescription;
        tone.version = cloudVersion;
        const ZozavTonePayload payload = payloadWithMeta(meta[0], meta[1], meta[2], meta[3]);
        const ZozavTonePayload normalized = tone.normalizedPayload(payload);
        QCOMPARE(normalized.meta.name, expected[0]);
        QCOMPARE(normalized.meta.icon, expected[1]);
        QCOMPARE(normalized.meta.description, expected[2]);
        QCOMPARE(normalized.meta.version, expected[3]);
        // Only the four meta texts may change: the id, sigpath and bpm must come through as given.
        QCOMPARE(normalized.meta.id, payload.meta.id);
        QVERIFY(normalized.sigpath == payload.sigpath);
        QCOMPARE(normalized.bpm, payload.bpm);
    }
};

// The test class is declared in this .cpp file, so its moc output is included here.
QTEST_GUILESS_MAIN(CloudToneTest)
#include "tst_cloudtone.moc"
