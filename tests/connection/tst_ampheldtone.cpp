// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A tone as the amp holds it: a tone about to be written compared with the
// chain that reading the amp gives back, and with every field of the amp's
// reply.
#include "AmpHeldTone.h"
#include "SimulatedToneBody.h"
#include "ZozavAmpStrategy.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Slot = AmpToneModel::EffectSlot;

ZozavTonePayload sent()
{
    ZozavTonePayload tone;
    tone.meta.name = u"Glass Lead"_s;
    tone.sigpath = {
        { true, u"bias.noisegate"_s, { { 0, 0.5f }, { 1, 0.25f } } },
        { false, u"BlueComp"_s, { { 0, 0.5f }, { 1, 0.5f }, { 2, 0.3f }, { 3, 0.6f } } },
        { true, u"Overdrive"_s, { { 0, 0.5f }, { 1, 0.4f }, { 2, 0.3f } } },
        { true, u"Twin"_s, { { 0, 0.35f }, { 1, 0.6f }, { 2, 0.5f }, { 3, 0.55f }, { 4, 0.7f } } },
        { true, u"ChorusAnalog"_s, { { 0, 0.5f }, { 1, 0.3f }, { 2, 0.4f }, { 3, 0.6f } } },
        { true, u"DelayMono"_s, { { 0, 0.3f }, { 1, 0.35f }, { 2, 0.4f }, { 3, 0.0f }, { 4, 0.5f } } },
        { true, u"bias.reverb"_s,
            { { 0, 0.4f }, { 1, 0.5f }, { 2, 0.2f }, { 3, 0.8f }, { 4, 0.3f }, { 5, 0.6f }, { 6, 0.5f } } },
    };
    return tone;
}

// The chain a reader gives for the tone as written.
QList<Slot> readOf(const ZozavTonePayload &tone)
{
    QList<Slot> chain;
    for (const auto &effect : tone.sigpath) {
        QList<float> values;
        for (const auto &param : effect.params)
            values.append(param.value);
        chain.append(Slot { effect.dspId, std::nullopt, effect.active, values });
    }
    return chain;
}

using Layout = SimulatedToneBody::Layout;

// The amp's reply when it holds `tone`, read as the amp's model reads it.
ZozavParsedTone reply(const ZozavTonePayload &tone, Layout layout)
{
    const ZozavAmpModel model = layout == Layout::general ? ZozavAmpModel::ZozavGO : ZozavAmpModel::Zozav2;
    return ZozavAmpStrategy::forModel(model).parse(SimulatedToneBody::compose(tone, layout));
}

} // namespace

class TestAmpHeldTone : public QObject
{
    Q_OBJECT

private slots:
    void writtenAndReadCompare_data();
    void writtenAndReadCompare();
    void aReplyIsComparedInEveryFieldItCarries_data();
    void aReplyIsComparedInEveryFieldItCarries();
};

void TestAmpHeldTone::writtenAndReadCompare_data()
{
    QTest::addColumn<ZozavTonePayload>("written");
    QTest::addColumn<QString>("readName");
    QTest::addColumn<QList<Slot>>("read");
    QTest::addColumn<QString>("difference"); // empty: the amp holds the tone

    const ZozavTonePayload tone = sent();
    const QList<Slot> chain = readOf(tone);
    QTest::newRow("the same tone") << tone << tone.meta.name << chain << QString();

    // Names: the reader shows each byte outside printable ASCII as a space,
    // and the writer cuts a name past 255 bytes at a character boundary.
    ZozavTonePayload accented = tone;
    accented.meta.name = u"Crème 🎸"_s;
    QTest::newRow("characters the reader cannot show") << accented << u"Cr  me     "_s << chain << QString();
    ZozavTonePayload longName = tone;
    longName.meta.name = QString(100, u'é') + u"abc"_s; // 203 bytes
    longName.meta.name += QString(30, u'é'); // 263 bytes: the last four characters go
    const QString cut = QString(200, u' ') + u"abc"_s + QString(52, u' ');
    QTest::newRow("a name past the limit") << longName << cut << chain << QString();
    QTest::newRow("another name") << tone << u"Glass Lead 2"_s << chain
                                  << u"name \"Glass Lead 2\", not \"Glass Lead\""_s;

    // Effects: aliases, a short chain, sparse and unreadable values.
    ZozavTonePayload aliased = tone;
    aliased.sigpath[5].dspId = u"DelayMW"_s;
    aliased.sigpath[6].dspId = u"bias.reve"_s;
    QTest::newRow("aliases written under their catalogue names")
        << aliased << tone.meta.name << chain << QString();
    ZozavTonePayload shortChain = tone;
    shortChain.sigpath.removeLast();
    QList<Slot> padded = chain;
    padded.last() = Slot { u"bias.noisegate"_s, std::nullopt, false, { 0.0f, 0.0f } };
    QTest::newRow("a short chain padded with a switched-off noise gate")
        << shortChain << tone.meta.name << padded << QString();
    ZozavTonePayload sparse = tone;
    sparse.sigpath[2].params = { { 2, 0.3f } };
    QList<Slot> dense = chain;
    dense[2].params = { 0.0f, 0.0f, 0.3f };
    QTest::newRow("missing values written as zero") << sparse << tone.meta.name << dense << QString();
    ZozavTonePayload loud = tone;
    loud.sigpath[3].params[4].value = 1.5f;
    QList<Slot> neutral = chain;
    neutral[3].params[4] = 0.5f;
    QTest::newRow("a value the reader cannot show") << loud << tone.meta.name << neutral << QString();

    QList<Slot> swapped = chain;
    swapped[4] = Slot { u"Phaser"_s, std::nullopt, true, { 0.5f, 0.5f } };
    QTest::newRow("another effect") << tone << tone.meta.name << swapped
                                    << u"effect 4: Phaser, not ChorusAnalog"_s;
    QList<Slot> off = chain;
    off[3].active = false;
    QTest::newRow("a switch") << tone << tone.meta.name << off << u"effect 3 (Twin) switched off"_s;
    QList<Slot> moved = chain;
    moved[6].params[2] = 0.25f;
    QTest::newRow("a value") << tone << tone.meta.name << moved
                             << u"effect 6 (bias.reverb) parameter 2: 0.25, not 0.2"_s;
    QList<Slot> fewer = chain;
    fewer[1].params.removeLast();
    QTest::newRow("fewer values") << tone << tone.meta.name << fewer
                                  << u"effect 1 (BlueComp): 3 parameters, not 4"_s;
    QTest::newRow("fewer effects") << tone << tone.meta.name << chain.first(6) << u"6 effects, not 7"_s;
}

void TestAmpHeldTone::writtenAndReadCompare()
{
    QFETCH(ZozavTonePayload, written);
    QFETCH(QString, readName);
    QFETCH(QList<Slot>, read);
    QFETCH(QString, difference);
    const std::optional<QString> found
        = AmpHeldTone::written(written).differenceFrom(AmpHeldTone::read(readName, read));
    QCOMPARE(found.value_or(QString()), difference);
    // A tone compares with itself, written or read.
    QVERIFY(!AmpHeldTone::written(written).differenceFrom(AmpHeldTone::written(written)));
    QVERIFY(!AmpHeldTone::read(readName, read).differenceFrom(AmpHeldTone::read(readName, read)));
}

void TestAmpHeldTone::aReplyIsComparedInEveryFieldItCarries_data()
{
    QTest::addColumn<ZozavTonePayload>("written");
    QTest::addColumn<ZozavTonePayload>("held"); // the tone on the amp, which replies in `layout`
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("difference"); // empty: the amp holds the tone

    ZozavTonePayload tone = sent();
    tone.meta.id = u"glass-lead"_s;
    tone.meta.version = u"1"_s;
    tone.meta.description = u"Bright"_s;
    tone.meta.icon = u"icon.png"_s;
    tone.bpm = 96.0f;
    tone.loudness = 0.5f;
    tone.extraGain = 0.25f;
    const auto row
        = [&](const char *name, const ZozavTonePayload &held, Layout layout, const QString &difference) {
              QTest::newRow(name) << tone << held << layout << difference;
          };
    row("the same tone", tone, Layout::general, QString());
    row("the same tone, short reply", tone, Layout::compact, QString());
    row("the same tone, short reply after a shim", tone, Layout::compactWithShim, QString());

    // Each of these has the tone's name and chain.
    ZozavTonePayload bpm = tone;
    bpm.bpm = 120.0f;
    row("tempo", bpm, Layout::general, u"bpm 120 (42f00000), not 96 (42c00000)"_s);
    ZozavTonePayload loudness = tone;
    loudness.loudness = 0.75f;
    row("loudness", loudness, Layout::general,
        u"levels 0.75 (3f400000), 0.25 (3e800000), not 0.5 (3f000000), 0.25 (3e800000)"_s);
    ZozavTonePayload gain = tone;
    gain.extraGain.reset();
    row("no extra gain", gain, Layout::general,
        u"levels 0.5 (3f000000), not 0.5 (3f000000), 0.25 (3e800000)"_s);
    ZozavTonePayload description = tone;
    description.meta.description = u"Dark"_s;
    row("description", description, Layout::general, u"description \"Dark\", not \"Bright\""_s);
    ZozavTonePayload version = tone;
    version.meta.version = u"2"_s;
    row("version", version, Layout::general, u"version \"2\", not \"1\""_s);
    ZozavTonePayload icon = tone;
    icon.meta.icon = u"guitar"_s;
    row("icon", icon, Layout::general, u"icon \"guitar\", not \"icon.png\""_s);
    ZozavTonePayload id = tone;
    id.meta.id = u"glass-lead-old"_s;
    row("id", id, Layout::general, u"id \"glass-lead-old\", not \"glass-lead\""_s);
    row("id, short reply", id, Layout::compact, u"id \"glass-lead-old\", not \"glass-lead\""_s);
    // A value the same to the reader and to the eye, but another float.
    ZozavTonePayload negativeZero = tone;
    negativeZero.sigpath[5].params[3].value = -0.0f;
    const QString bits
        = u"effect 5 (DelayMono) entry 3: parameter 3 = 0 (80000000), not parameter 3 = 0 (00000000)"_s;
    row("a value's bits", negativeZero, Layout::general, bits);
    row("a value's bits, short reply", negativeZero, Layout::compact, bits);
    // An identifier the catalogue takes for the same effect is another
    // identifier than the one written: the amp kept a tone of its own.
    ZozavTonePayload multiHead = tone;
    multiHead.sigpath[5].dspId = u"DelayMultiHead"_s;
    row("an effect the catalogue takes for the one written", multiHead, Layout::general,
        u"effect 5: DelayMultiHead, not DelayMono"_s);
    // Values beyond what the reader takes are compared all the same.
    ZozavTonePayload loud = tone;
    loud.sigpath[3].params[4].value = 1.5f;
    ZozavTonePayload louder = tone;
    louder.sigpath[3].params[4].value = 1.25f;
    QTest::newRow("a value the reader cannot show")
        << loud << louder << Layout::general
        << u"effect 3 (Twin) entry 4: parameter 4 = 1.25 (3fa00000), not parameter 4 = 1.5 (3fc00000)"_s;
    // Two names that a reader shows alike, each byte outside ASCII a space.
    ZozavTonePayload accented = tone;
    accented.meta.name = u"Crème"_s;
    ZozavTonePayload otherAccent = tone;
    otherAccent.meta.name = u"Crēme"_s;
    QTest::newRow("a name the reader shows alike")
        << accented << otherAccent << Layout::general << u"name \"Crēme\", not \"Crème\""_s;

    // The amp reads the levels after the effects in order: an extra gain
    // written alone is stored, and reported, as the loudness.
    ZozavTonePayload gainAlone = tone;
    gainAlone.loudness.reset();
    ZozavTonePayload storedAsLoudness = tone;
    storedAsLoudness.loudness = tone.extraGain;
    storedAsLoudness.extraGain.reset();
    QTest::newRow("an extra gain alone, stored as the loudness")
        << gainAlone << storedAsLoudness << Layout::general << QString();
    // A short reply carries no tempo, levels or descriptive texts.
    row("tempo, short reply", bpm, Layout::compact, QString());
}

void TestAmpHeldTone::aReplyIsComparedInEveryFieldItCarries()
{
    QFETCH(ZozavTonePayload, written);
    QFETCH(ZozavTonePayload, held);
    QFETCH(Layout, layout);
    QFETCH(QString, difference);
    const ZozavParsedTone read = reply(held, layout);
    QVERIFY(read.succeeded());
    QVERIFY(read.body);
    const std::optional<QString> found
        = AmpHeldTone::written(written).differenceFrom(AmpHeldTone::read(read));
    QCOMPARE(found.value_or(QString()), difference);
    // What the reader alone gives (name and chain) cannot tell these apart.
    if (layout == Layout::general && difference.startsWith(u"bpm"_s))
        QVERIFY(
            !AmpHeldTone::written(written).differenceFrom(AmpHeldTone::read(read.name, *read.effectSlots)));
}

QTEST_GUILESS_MAIN(TestAmpHeldTone)
#include "tst_ampheldtone.moc"
