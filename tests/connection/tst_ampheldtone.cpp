// A tone as the amp holds it: a tone about to be written compared with the
// chain that reading the amp gives back.
#include "AmpHeldTone.h"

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

} // namespace

class TestAmpHeldTone : public QObject
{
    Q_OBJECT

private slots:
    void writtenAndReadCompare_data();
    void writtenAndReadCompare();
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

QTEST_GUILESS_MAIN(TestAmpHeldTone)
#include "tst_ampheldtone.moc"
