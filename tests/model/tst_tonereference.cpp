// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneReference.h"
#include "UserTone.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Builds one active effect per dspId, each with parameter 0 set to 0.5, and a fixed tempo and
// meta. An empty list gives an empty chain.
ZozavTonePayload chain(const QStringList &dspIds)
{
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    for (const QString &dspId : dspIds)
        payload.sigpath.append({ true, dspId, { { 0, 0.5f } } });
    payload.meta = { QStringLiteral("Tone"), QString(), QString(), QStringLiteral("0"), QStringLiteral("m") };
    return payload;
}

CloudTone cloudTone()
{
    CloudTone tone;
    // The space and slash check that the id is copied verbatim after the "cloud-" prefix.
    tone.id = QStringLiteral("64f0 c0ffee/01");
    tone.name = QStringLiteral("Brown Sound");
    tone.activeEffects = QStringLiteral("Twin"); // never consulted for a reference
    // The fourth entry names an amp different from activeEffects, and neither decides the picture;
    // cloudTonePicture expects the chain to decide.
    tone.presetMeta = CloudToneMeta { { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
        QStringLiteral("Bassman") } };
    tone.creator.userprofile.fullName = QStringLiteral("Eddie Example");
    return tone;
}

} // namespace

class ToneReferenceTest : public QObject
{
    Q_OBJECT
private slots:
    // The stored category text is matched case-sensitively: "highGain" is known, and "HighGain"
    // falls back to Clean.
    void savedToneReference_data()
    {
        QTest::addColumn<QString>("ampCategory");
        QTest::addColumn<int>("category");
        QTest::newRow("stored category") << QStringLiteral("highGain") << int(AmpGainCategory::HighGain);
        QTest::newRow("unknown text reads clean")
            << QStringLiteral("HighGain") << int(AmpGainCategory::Clean);
    }

    void savedToneReference()
    {
        QFETCH(QString, ampCategory);
        QFETCH(int, category);
        UserTone saved;
        saved.id = QUuid::createUuid();
        saved.name = QStringLiteral("My crunch");
        saved.ampCategory = ampCategory;
        const ZozavTonePayload payload = chain({ QStringLiteral("Twin") });

        const ToneReference reference = ToneReference::fromUserTone(saved, payload);
        // 42 is the 6 characters of "local-" plus the 36 of a UUID written in upper-case hex
        // without braces.
        QCOMPARE(reference.id.size(), 42);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^local-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                     .match(reference.id)
                     .hasMatch(),
            qPrintable(reference.id));
        // mid(6) removes "local-", so the rest must parse back to the saved UUID.
        QCOMPARE(QUuid::fromString(reference.id.mid(6)), saved.id);
        QCOMPARE(reference.userToneId, std::optional<QUuid>(saved.id));
        QCOMPARE(reference.name, saved.name);
        QVERIFY(reference.payload == payload);
        QVERIFY(reference.image == ToneImage::category(AmpGainCategory(AmpGainCategory::Value(category))));
        // A reference to a saved tone carries no creator, cloud id or source cloud tone.
        QVERIFY(!reference.creatorName && !reference.cloudToneId && !reference.sourceCloudTone);
    }

    void cloudToneReference()
    {
        const CloudTone tone = cloudTone();
        // An empty chain is enough here, since none of these fields depend on the payload.
        const ToneReference reference = ToneReference::fromCloudTone(tone, chain({}));
        QCOMPARE(reference.id, QStringLiteral("cloud-64f0 c0ffee/01"));
        QCOMPARE(reference.cloudToneId, std::optional<QString>(tone.id));
        QCOMPARE(reference.name, tone.name);
        QCOMPARE(reference.creatorName, std::optional<QString>(QStringLiteral("Eddie Example")));
        QVERIFY(!reference.userToneId);
        QVERIFY(reference.sourceCloudTone);
        QCOMPARE(reference.sourceCloudTone->presetMeta, tone.presetMeta);
        QCOMPARE(reference.sourceCloudTone->name, tone.name);
    }

    // The picture category comes from the chain's fourth effect, after the three head effects, and
    // a null address means a category picture is expected. EVH gives HighGain and FlatAcoustic
    // gives Acoustic, while a non-amp effect or the lower-case "twin" gives Clean.
    void cloudTonePicture_data()
    {
        QTest::addColumn<QStringList>("dspIds");
        QTest::addColumn<QVariant>("imageUrl");
        QTest::addColumn<QVariant>("thumbUrl");
        QTest::addColumn<QVariant>("address"); // null: a category picture
        QTest::addColumn<int>("category");

        const QString image = QStringLiteral("https://img.test/tone.png");
        const QString thumb = QStringLiteral("https://img.test/tone-thumb.png");
        const QStringList head
            = { QStringLiteral("bias.noisegate"), QStringLiteral("LA2AComp"), QStringLiteral("Booster") };

        QTest::newRow("three effects")
            << head << QVariant() << QVariant() << QVariant() << int(AmpGainCategory::Clean);
        QTest::newRow("fourth effect EVH")
            << (head + QStringList { QStringLiteral("EVH"), QStringLiteral("Flanger") }) << QVariant(image)
            << QVariant(thumb) << QVariant(image) << int(AmpGainCategory::HighGain);
        QTest::newRow("fourth effect not an amp")
            << (head + QStringList { QStringLiteral("DelayMono") }) << QVariant() << QVariant(thumb)
            << QVariant(thumb) << int(AmpGainCategory::Clean);
        QTest::newRow("aliases are not applied")
            << (head + QStringList { QStringLiteral("twin") }) << QVariant() << QVariant() << QVariant()
            << int(AmpGainCategory::Clean);
        // A recognised amp with no addresses still gets a category picture, here Acoustic.
        QTest::newRow("acoustic amp, no addresses")
            << (head + QStringList { QStringLiteral("FlatAcoustic") }) << QVariant() << QVariant()
            << QVariant() << int(AmpGainCategory::Acoustic);
        // An empty image address falls through to the thumbnail, and the picture keeps the chain's
        // category as its fallback.
        QTest::newRow("empty image address falls back")
            << (head + QStringList { QStringLiteral("Twin") }) << QVariant(QString(QLatin1String("")))
            << QVariant(thumb) << QVariant(thumb) << int(AmpGainCategory::Clean);
        // A refused data address gives a category picture, and with no thumbnail there is nothing
        // else to try.
        QTest::newRow("data address is no picture")
            << (head + QStringList { QStringLiteral("Twin") })
            << QVariant(QStringLiteral("data:image/png;base64,AAAA")) << QVariant() << QVariant()
            << int(AmpGainCategory::Clean);
    }

    void cloudTonePicture()
    {
        QFETCH(QStringList, dspIds);
        QFETCH(QVariant, imageUrl);
        QFETCH(QVariant, thumbUrl);
        QFETCH(QVariant, address);
        QFETCH(int, category);

        CloudTone tone = cloudTone();
        if (imageUrl.isValid())
            tone.imageUrl = imageUrl.toString();
        if (thumbUrl.isValid())
            tone.thumbUrl = thumbUrl.toString();
        // The category travels through the table as an int and is turned back into AmpGainCategory
        // here.
        const auto gain = AmpGainCategory(AmpGainCategory::Value(category));
        const ToneImage expected
            = address.isValid() ? ToneImage::url(address.toString(), gain) : ToneImage::category(gain);
        QVERIFY(ToneReference::fromCloudTone(tone, chain(dspIds)).image == expected);
    }

    // Equality and hashing depend only on the id. The same cloud tone with a different chain and
    // name is equal and hashes the same, and a different id is not equal.
    void referencesAreEqualWhenTheirIdsAre()
    {
        const CloudTone tone = cloudTone();
        const ToneReference a = ToneReference::fromCloudTone(tone, chain({ QStringLiteral("Twin") }));
        ToneReference renamed = ToneReference::fromCloudTone(tone, chain({ QStringLiteral("EVH") }));
        renamed.name = QStringLiteral("Renamed");
        QVERIFY(a == renamed);
        QCOMPARE(qHash(a), qHash(renamed));

        ToneReference other = a;
        other.id = QStringLiteral("cloud-other");
        QVERIFY(!(a == other));
        // Three references with two distinct ids leave two entries in the set.
        QCOMPARE((QSet<ToneReference> { a, renamed, other }).size(), 2);
    }

    // A url picture equals another only when both the address and the fallback category match. A
    // url picture never equals a category picture, even with an empty address and the same
    // category.
    void imageEquality_data()
    {
        QTest::addColumn<ToneImage>("left");
        QTest::addColumn<ToneImage>("right");
        QTest::addColumn<bool>("equal");

        const QString address = QStringLiteral("https://img.test/a.png");
        QTest::newRow("same url and fallback") << ToneImage::url(address, AmpGainCategory::Bass)
                                               << ToneImage::url(address, AmpGainCategory::Bass) << true;
        QTest::newRow("same url, other fallback") << ToneImage::url(address, AmpGainCategory::Bass)
                                                  << ToneImage::url(address, AmpGainCategory::Clean) << false;
        QTest::newRow("other url") << ToneImage::url(address, AmpGainCategory::Bass)
                                   << ToneImage::url(address + QLatin1Char('?'), AmpGainCategory::Bass)
                                   << false;
        QTest::newRow("same category") << ToneImage::category(AmpGainCategory::Crunch)
                                       << ToneImage::category(AmpGainCategory::Crunch) << true;
        QTest::newRow("other category") << ToneImage::category(AmpGainCategory::Crunch)
                                        << ToneImage::category(AmpGainCategory::Acoustic) << false;
        QTest::newRow("url is never a category") << ToneImage::url(QString(), AmpGainCategory::Clean)
                                                 << ToneImage::category(AmpGainCategory::Clean) << false;
    }

    void imageEquality()
    {
        QFETCH(ToneImage, left);
        QFETCH(ToneImage, right);
        QFETCH(bool, equal);
        // Both directions are checked so that equality is shown to be symmetric.
        QCOMPARE(left == right, equal);
        QCOMPARE(right == left, equal);
    }
};

QTEST_GUILESS_MAIN(ToneReferenceTest)
#include "tst_tonereference.moc"
