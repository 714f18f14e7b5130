// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectSlotPrinting.h"
#include "ZozavAmpStrategy.h"
#include "ZozavMessageEncoder.h"
#include "ZozavToneParser.h"

#include <QTest>

#include <bit>
#include <limits>

using namespace Qt::StringLiterals;
using Slot = AmpToneModel::EffectSlot;
using Chain = QList<Slot>;
using OptionalChain = std::optional<Chain>;
using Entry = std::pair<int, float>;

// Declared so QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(ZozavAmpModel)
Q_DECLARE_METATYPE(OptionalChain)

namespace {

// NaN and infinity are used to check that non-finite parameter values are rejected.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// Body building blocks in the amp's value forms.
QByteArray fixstr(const QByteArray &text)
{
    // Valid only for texts under 32 bytes, whose length fits the low five bits.
    return char(0xA0 | text.size()) + text;
}

// Each int is narrowed to one byte, giving malformed bytes exactly as written.
QByteArray raw(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out += char(value);
    return out;
}

QByteArray str8(const QByteArray &text)
{
    // The length is one byte, so texts must stay under 256 bytes.
    return QByteArray("\xD9") + char(text.size()) + text;
}

QByteArray floatBytes(float value)
{
    const quint32 bits = std::bit_cast<quint32>(value);
    QByteArray out("\xCA");
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((bits >> shift) & 0xFF);
    return out;
}

// announced, when 0 or more, replaces the entry count in the list header, so a record can announce
// more entries than it holds; the index is written as one byte.
QByteArray record(const QByteArray &id, bool active, const QList<Entry> &entries, int announced = -1)
{
    QByteArray out = fixstr(id);
    out += char(active ? 0xC3 : 0xC2);
    out += char(0x90 + (announced >= 0 ? announced : entries.size()));
    for (const auto &[index, value] : entries)
        out += char(index) + QByteArray("\x91") + floatBytes(value);
    return out;
}

QByteArray header(const QByteArray &name)
{
    // 00 7F, the id "TONE-ID" in str8 form, then the name as a fixstr; this is all
    // readClassicHeader needs.
    return QByteArray("\x00\x7F", 2) + str8("TONE-ID") + fixstr(name);
}

// The writer's layout: header, version, description, icon, bpm, count.
QByteArray fullLayout(const QByteArray &name, const QByteArray &records, int count = 7)
{
    // Ends in 0x5A in the place of the checksum byte; count sets the 0x97-style list header.
    return header(name) + fixstr("0") + fixstr("") + fixstr("") + floatBytes(120.0f) + char(0x90 + count)
        + records + QByteArray("\x5A");
}

// Effects straight after the name.
QByteArray direct(const QByteArray &name, const QByteArray &records, const QByteArray &shim = {})
{
    // Records follow the name with no version, description, icon, bpm or count, optionally after a
    // shim string.
    return header(name) + shim + records + QByteArray("\x5A");
}

Slot slot(const QString &dspId, bool active, QList<float> params, std::optional<QString> wire = std::nullopt)
{
    // Field order is dspId, wire identifier, active, params; wire holds the identifier as written
    // when the parser maps it to another dspId.
    return Slot { dspId, std::move(wire), active, std::move(params) };
}

Slot missing(const char *category)
{
    // Placeholder for a chain position the compact scan found empty: "_missing." plus the
    // category, bypassed and with no parameters.
    return slot(u"_missing."_s + QLatin1String(category), false, {});
}

// Seven effects, one per chain position, with the delay under an alias.
QByteArray sevenRecords(bool aliasedDelay, const QByteArray &modId = "Phaser")
{
    return record("bias.noisegate", true, { { 0, 0.25f }, { 1, 0.5f } })
        + record("Compressor", false, { { 0, 0.125f }, { 1, 1.0f } })
        + record("Booster", true, { { 0, 0.75f } })
        + record("Plexi", true, { { 0, 0.1f }, { 1, 0.2f }, { 2, 0.3f }, { 3, 0.4f }, { 4, 0.6f } })
        + record(modId, false, { { 1, 0.9f }, { 0, 0.0f } })
        + record(aliasedDelay ? "DelayMW" : "DelayMono", true,
            { { 0, 0.2f }, { 1, 0.4f }, { 2, 0.6f }, { 3, 0.0f }, { 4, 1.0f } })
        + record("bias.reverb", true,
            { { 0, 0.1f }, { 1, 0.2f }, { 2, 0.3f }, { 3, 0.4f }, { 4, 0.5f }, { 5, 0.6f }, { 6, 0.7f } });
}

// The chain sevenRecords should read back as: the mod slot's values sorted by index, and delayWire
// set when delayId differs from the identifier written.
Chain sevenSlots(const QString &delayId, std::optional<QString> delayWire = std::nullopt,
    const QString &modId = u"Phaser"_s)
{
    return {
        slot(u"bias.noisegate"_s, true, { 0.25f, 0.5f }),
        slot(u"Compressor"_s, false, { 0.125f, 1.0f }),
        slot(u"Booster"_s, true, { 0.75f }),
        slot(u"Plexi"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f }),
        slot(modId, false, { 0.0f, 0.9f }),
        slot(delayId, true, { 0.2f, 0.4f, 0.6f, 0.0f, 1.0f }, std::move(delayWire)),
        slot(u"bias.reverb"_s, true, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f }),
    };
}

void compareChains(const Chain &actual, const Chain &expected)
{
    // Sizes first, then slot by slot; a failed QCOMPARE returns from this helper only, yet the
    // test is still marked failed.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

// Success must match whether a chain is expected; name and slots are checked only for rows that
// expect success.
void compareResult(const ZozavParsedTone &result, const OptionalChain &expected, const QString &name)
{
    QCOMPARE(result.succeeded(), expected.has_value());
    if (!expected)
        return;
    QCOMPARE(result.name, name);
    compareChains(*result.effectSlots, *expected);
}

// Every bodiesPerModel row is repeated for these four models, Unknown included.
const ZozavAmpModel allModels[]
    = { ZozavAmpModel::Zozav40, ZozavAmpModel::Zozav2, ZozavAmpModel::ZozavGO, ZozavAmpModel::Unknown };

} // namespace

// Checks how tone bodies are read back: the header, effect records, shim skipping, the compact
// scan and name normalisation, the per-model strategies, and round trips through the writer.
class TestToneParser : public QObject
{
    Q_OBJECT

private slots:
    void bodiesPerModel_data();
    void bodiesPerModel();
    void classicHeader();
    void effectRecords_data();
    void effectRecords();
    void trailingChecksumByte();
    void shim_data();
    void shim();
    void compactScan_data();
    void compactScan();
    void normalisation_data();
    void normalisation();
    void strategies_data();
    void strategies();
    void writerRoundTrip();
    void everyFieldOfTheBody_data();
    void everyFieldOfTheBody();
};

// Rows are built per model and prefixed with its display text so row names stay unique.
void TestToneParser::bodiesPerModel_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptionalChain>("expected");

    // Parsed in place, the alias DelayMW stays the dspId and no wire identifier is set.
    const Chain general = sevenSlots(u"DelayMW"_s);
    // The compact scan reads the writer's layout into slot order and knows
    // "DelayMW" as the multi-head delay, keeping the wire identifier.
    const Chain scanned = sevenSlots(u"DelayMultiHead"_s, u"DelayMW"_s);
    const Chain plain = sevenSlots(u"DelayMono"_s);
    // Records read in place keep an effect the catalogue lacks; the scan
    // would put a placeholder there.
    const QByteArray withUnknown = sevenRecords(false, "Wobble");
    const Chain withUnknownRead = sevenSlots(u"DelayMono"_s, std::nullopt, u"Wobble"_s);

    // Path 2 fails on the amp's record (on/off byte 0xC4); the scan takes the
    // amp as switched on and reads its entries.
    QByteArray broken = sevenRecords(false);
    // Plexi's on/off byte becomes 0xC4, which fails the in-place record read.
    broken.replace(QByteArray("\xA5Plexi\xC3"), QByteArray("\xA5Plexi\xC4"));
    Chain brokenScanned = plain;
    // The scan reads the amp as on, unlike the bypassed nothing else: every other slot matches
    // plain.
    brokenScanned[3].active = true;

    // Only an amp and a delay, delay first, with an unknown effect and a
    // second amp that the arrangement drops.
    const QByteArray sparse = record("DelayEchoFilt", false, { { 2, 0.3f } })
        + record("Wobble", true, { { 0, 0.1f } }) + record("EVH", true, { { 4, 0.8f } })
        + record("Twin", true, { { 0, 0.2f } });
    // EVH takes its index 4 entry with 0.5 elsewhere; the delay takes its own index 2 entry plus
    // Wobble's index 0 entry; Twin, the second amp, is dropped.
    const Chain sparseScanned = {
        missing("noisegate"),
        missing("comp"),
        missing("drive"),
        slot(u"EVH"_s, true, { 0.5f, 0.5f, 0.5f, 0.5f, 0.8f }),
        missing("mod"),
        // The unknown effect's entry lies in the delay's region.
        slot(u"DelayEchoFilt"_s, false, { 0.1f, 0.5f, 0.3f, 0.5f, 0.5f }),
        missing("reverb"),
    };

    for (const ZozavAmpModel model : allModels) {
        const QByteArray prefix = zozavAmpModelDisplayText(model).toUtf8() + ": ";
        // Only Zozav 2 reads the writer's layout through the compact scan; the other models read
        // records in place.
        const bool zozav2 = model == ZozavAmpModel::Zozav2;
        QTest::newRow((prefix + "writer's layout").constData())
            << model << fullLayout("Lead", sevenRecords(true)) << u"Lead"_s
            << OptionalChain(zozav2 ? scanned : general);
        QTest::newRow((prefix + "effects after the name").constData())
            << model << direct("Rhythm", withUnknown) << u"Rhythm"_s << OptionalChain(withUnknownRead);
        QTest::newRow((prefix + "one-character shim").constData())
            << model << direct("Shim", withUnknown, "\xA1x") << u"Shim"_s << OptionalChain(withUnknownRead);
        QTest::newRow((prefix + "long-form shim").constData())
            << model << direct("Shim8", withUnknown, QByteArray("\xD9\x01x", 3)) << u"Shim8"_s
            << OptionalChain(withUnknownRead);
        QTest::newRow((prefix + "needs the compact scan").constData())
            << model << direct("Broken", broken) << u"Broken"_s << OptionalChain(brokenScanned);
        QTest::newRow((prefix + "sparse chain").constData())
            << model << direct("Sparse", sparse) << u"Sparse"_s << OptionalChain(sparseScanned);
        // Failing bodies: one byte, a name announcing 8 bytes but holding 2, bytes 0x11 where an
        // identifier should start, and a header with nothing after it.
        QTest::newRow((prefix + "one byte").constData())
            << model << QByteArray("\x00", 1) << QString() << OptionalChain();
        QTest::newRow((prefix + "name cut short").constData())
            << model << QByteArray("\x00\x7F", 2) + str8("ID") + QByteArray("\xA8Pl") << QString()
            << OptionalChain();
        QTest::newRow((prefix + "no identifier after the name").constData())
            << model << header("Empty") + QByteArray(40, '\x11') << QString() << OptionalChain();
        QTest::newRow((prefix + "header only").constData())
            << model << header("Bare") << QString() << OptionalChain();
    }
}

void TestToneParser::bodiesPerModel()
{
    QFETCH(ZozavAmpModel, model);
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(OptionalChain, expected);

    // Each model's strategy chooses its own parse order; rows check only the outcome.
    compareResult(ZozavAmpStrategy::forModel(model).parse(body), expected, name);
}

// The cursor is left on the first byte after the name, here the 0xC3 at the last index.
void TestToneParser::classicHeader()
{
    const QByteArray body = header("Crunchy") + QByteArray("\xC3");
    const auto parsed = ZozavToneParser::readClassicHeader(body);
    QVERIFY(parsed);
    QCOMPARE(parsed->first, u"Crunchy"_s);
    QCOMPARE(parsed->second.position, body.size() - 1);

    // Control characters in the name read as spaces.
    const auto sanitised = ZozavToneParser::readClassicHeader(header("a\nb"));
    QVERIFY(sanitised);
    QCOMPARE(sanitised->first, u"a b"_s);

    // Refused: empty, one byte, only 00 7F, 0x10 where the id string should be, and an id with no
    // name after it.
    QVERIFY(!ZozavToneParser::readClassicHeader(QByteArray()));
    QVERIFY(!ZozavToneParser::readClassicHeader(QByteArray("\x00", 1)));
    QVERIFY(!ZozavToneParser::readClassicHeader(QByteArray("\x00\x7F", 2)));
    QVERIFY(!ZozavToneParser::readClassicHeader(QByteArray("\x00\x7F\x10", 3)));
    QVERIFY(!ZozavToneParser::readClassicHeader(QByteArray("\x00\x7F", 2) + str8("ID")));
}

// Each row gives record bytes and how many records parseEffects should read; a failure anywhere
// yields no chain at all.
void TestToneParser::effectRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<OptionalChain>("expected");

    const QByteArray twin = record("Twin", true, { { 0, 0.2f } });
    QTest::newRow("one record") << twin << 1 << OptionalChain(Chain { slot(u"Twin"_s, true, { 0.2f }) });
    // A count of 0 is refused even though the bytes hold a valid record.
    QTest::newRow("count 0") << twin << 0 << OptionalChain();
    QTest::newRow("more records announced than present") << twin << 2 << OptionalChain();
    QTest::newRow("empty identifier") << record("", true, {}) << 1 << OptionalChain();
    QTest::newRow("identifier that is no string") << QByteArray("\x10\xC3\x90") << 1 << OptionalChain();
    QTest::newRow("on/off byte 0xC4") << QByteArray(fixstr("Twin") + "\xC4\x90") << 1 << OptionalChain();
    QTest::newRow("no on/off byte") << fixstr("Twin") << 1 << OptionalChain();
    QTest::newRow("list header below 0x90")
        << QByteArray(fixstr("Twin") + "\xC3\x8F") << 1 << OptionalChain();
    QTest::newRow("no parameters") << QByteArray(fixstr("Booster") + "\xC2\x90") << 1
                                   << OptionalChain(Chain { slot(u"Booster"_s, false, {}) });
    // Indices must be below the announced count: 3 entries announced, so index 3 fails.
    QTest::newRow("index equal to the announced count")
        << record("Twin", true, { { 0, 0.1f }, { 1, 0.1f }, { 3, 0.1f } }, 3) << 1 << OptionalChain();
    // 0x92 where 0x91 must follow the index fails the record.
    QTest::newRow("entry without 0x91")
        << QByteArray(fixstr("Twin") + raw({ 0xC3, 0x91, 0x00, 0x92 }) + floatBytes(0.1f)) << 1
        << OptionalChain();
    QTest::newRow("entry with a short float")
        << QByteArray(fixstr("Twin") + raw({ 0xC3, 0x91, 0x00, 0x91, 0xCA, 0x3F })) << 1 << OptionalChain();
    QTest::newRow("entry missing") << QByteArray(fixstr("Twin") + raw({ 0xC3, 0x92, 0x00, 0x91 })
        + floatBytes(0.1f)) << 1 << OptionalChain();

    // Length is the highest index plus one (3); unfilled indices read 0.5, and later entries for
    // index 2 are ignored.
    QTest::newRow("unfilled indices read 0.5")
        << record("Twin", true, { { 2, 0.3f }, { 2, 0.9f }, { 2, 0.4f } }) << 1
        << OptionalChain(Chain { slot(u"Twin"_s, true, { 0.5f, 0.5f, 0.3f }) });
    // Values outside range or not finite leave their index at 0.5: -0.1, 1.5, NaN and infinity do,
    // while 1.001 is still accepted.
    QTest::newRow("out-of-range values stay at 0.5")
        << record(
               "Twin", true, { { 0, 1.5f }, { 1, notANumber }, { 2, infinite }, { 3, -0.1f }, { 4, 1.001f } })
        << 1 << OptionalChain(Chain { slot(u"Twin"_s, true, { 0.5f, 0.5f, 0.5f, 0.5f, 1.001f }) });
    // On GuitarEQ6 index 6 accepts 1.2, while 1.2 at index 5 is rejected and reads 0.5.
    QTest::newRow("equaliser level may boost")
        << record("GuitarEQ6", true,
               { { 5, 1.2f }, { 6, 1.2f }, { 0, 0.1f }, { 1, 0.1f }, { 2, 0.1f }, { 3, 0.1f }, { 4, 0.1f } })
        << 1
        << OptionalChain(Chain { slot(u"GuitarEQ6"_s, true, { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.5f, 1.2f }) });
    // On BassEQ6 1.21 at index 6 is rejected, so that level's limit lies below 1.21.
    QTest::newRow("bass equaliser level above its limit")
        << record("BassEQ6", true,
               { { 6, 1.21f }, { 0, 0.1f }, { 1, 0.1f }, { 2, 0.1f }, { 3, 0.1f }, { 4, 0.1f }, { 5, 1.0f } })
        << 1
        << OptionalChain(Chain { slot(u"BassEQ6"_s, true, { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 1.0f, 0.5f }) });
    QTest::newRow("first of two entries for one index counts")
        << record("Twin", true, { { 2, 0.3f }, { 2, 0.7f }, { 0, 0.1f } }) << 1
        << OptionalChain(Chain { slot(u"Twin"_s, true, { 0.1f, 0.5f, 0.3f }) });
    // The rejected 2.0 does not claim index 2, so the later 0.7 fills it.
    QTest::newRow("invalid entry does not take the index")
        << record("Twin", true, { { 2, 2.0f }, { 2, 0.7f }, { 1, 0.2f } }) << 1
        << OptionalChain(Chain { slot(u"Twin"_s, true, { 0.5f, 0.2f, 0.7f }) });
    QTest::newRow("records in the order read")
        << QByteArray(record("Twin", false, {}) + record("Booster", true, { { 0, 0.0f } })) << 2
        << OptionalChain(Chain { slot(u"Twin"_s, false, {}), slot(u"Booster"_s, true, { 0.0f }) });
}

void TestToneParser::effectRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(OptionalChain, expected);

    // The cursor starts at the first record; parseEffects advances it past the records it reads.
    ZozavMessageCursor cursor(bytes);
    const auto result = ZozavToneParser::parseEffects(cursor, count);
    QCOMPARE(result.has_value(), expected.has_value());
    if (result)
        compareChains(*result, *expected);
}

// One byte left after the records is consumed as the checksum, leaving the cursor at the end; with
// two bytes left neither is consumed.
void TestToneParser::trailingChecksumByte()
{
    const QByteArray records = record("Twin", true, {});
    ZozavMessageCursor oneLeft(records + QByteArray("\x42"));
    QVERIFY(ZozavToneParser::parseEffects(oneLeft, 1));
    QVERIFY(oneLeft.atEnd());

    ZozavMessageCursor twoLeft(records + QByteArray("\x42\x43"));
    QVERIFY(ZozavToneParser::parseEffects(twoLeft, 1));
    QCOMPARE(twoLeft.position, records.size());
}

// A shim is skipped only when it is a one-character string, fixstr A1 or str8 D9 01, whose byte is
// at most 0x7F and which is followed by at least one more byte; otherwise the cursor stays at 0.
void TestToneParser::shim_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<int>("position");

    QTest::newRow("one-character fixstr") << QByteArray("\xA1x\xA9") << true << 2;
    QTest::newRow("one-character str8") << QByteArray("\xD9\x01x\xA9", 4) << true << 3;
    QTest::newRow("before an effect string") << QByteArray("\xA9"
                                                           "DelayMono")
                                             << false << 0;
    QTest::newRow("before an on/off byte") << QByteArray("\xC3\xA1x") << false << 0;
    QTest::newRow("fixstr too short") << QByteArray("\xA1x") << false << 0;
    QTest::newRow("fixstr character above 0x7F") << QByteArray("\xA1\x80\xA9") << false << 0;
    QTest::newRow("str8 of two characters") << QByteArray("\xD9\x02xy\xA9") << false << 0;
    QTest::newRow("str8 too short") << QByteArray("\xD9\x01x", 3) << false << 0;
    QTest::newRow("nothing") << QByteArray() << false << 0;
}

void TestToneParser::shim()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, skipped);
    QFETCH(int, position);

    ZozavMessageCursor cursor(bytes);
    QCOMPARE(ZozavToneParser::skipShimPrefix(cursor), skipped);
    QCOMPARE(cursor.position, position);
}

void TestToneParser::compactScan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<OptionalChain>("expected");

    // Every body ends in one checksum byte, outside every parameter region.
    const QByteArray end("\x5A");
    // A chain of seven placeholders in slot order, noisegate 0 to reverb 6, with one position
    // replaced by the found slot.
    auto only = [](int position, const Slot &found) {
        Chain chain = { missing("noisegate"), missing("comp"), missing("drive"), missing("amp"),
            missing("mod"), missing("delay"), missing("reverb") };
        chain[position] = found;
        return chain;
    };
    // Five parameters left unread, each at 0.5.
    const QList<float> unread5(5, 0.5f);

    // DelayMW maps to DelayMultiHead in the delay position, keeping DelayMW as the wire
    // identifier; 0xC2 reads as off.
    QTest::newRow("DelayMW is the multi-head delay")
        << QByteArray(fixstr("DelayMW") + "\xC2" + end)
        << OptionalChain(only(5, slot(u"DelayMultiHead"_s, false, unread5, u"DelayMW"_s)));
    QTest::newRow("bias.reve is the reverb")
        << QByteArray(fixstr("bias.reve") + "\xC3" + end)
        << OptionalChain(only(6, slot(u"bias.reverb"_s, true, QList<float>(7, 0.5f), u"bias.reve"_s)));
    QTest::newRow("two letters, a dot and reverb")
        << QByteArray(fixstr("xy.reverb") + "\xC3" + end)
        << OptionalChain(only(6, slot(u"bias.reverb"_s, true, QList<float>(7, 0.5f), u"xy.reverb"_s)));
    // The str8 length byte 09 is ignored; the identifier is read as the printable bytes, "Twin".
    QTest::newRow("str8 marker, length ignored") << QByteArray(QByteArray("\xD9\x09") + "Twin" + "\xC2" + end)
                                                 << OptionalChain(only(3, slot(u"Twin"_s, false, unread5)));
    // With no on/off byte the effect is taken as on, and 01 91 plus a float fills index 1.
    QTest::newRow("identifier followed directly by an entry")
        << QByteArray(fixstr("Twin") + "\x01\x91" + floatBytes(0.3f) + end)
        << OptionalChain(only(3, slot(u"Twin"_s, true, { 0.5f, 0.3f, 0.5f, 0.5f, 0.5f })));
    // Bytes that form no entry (95, 77, 33 33) are skipped, and index 7 is dropped because Twin
    // has only indices 0 to 4.
    QTest::newRow("entries anywhere in the region, junk skipped") << QByteArray(fixstr("Twin")
        + raw({ 0xC3, 0x95, 0x77, 0x00, 0x91 }) + floatBytes(0.1f) + raw({ 0x33, 0x33, 0x04, 0x91 })
        + floatBytes(0.9f) + raw({ 0x07, 0x91 }) + floatBytes(0.2f)
        + end) << OptionalChain(only(3, slot(u"Twin"_s, true, { 0.1f, 0.5f, 0.5f, 0.5f, 0.9f })));
    // The out-of-range 1.5 at index 0 is skipped, so the later 0.25 takes the index.
    QTest::newRow("out-of-range entry skipped, a later one taken") << QByteArray(fixstr("Booster")
        + raw({ 0xC3, 0x00, 0x91 }) + floatBytes(1.5f) + raw({ 0x00, 0x91 }) + floatBytes(0.25f)
        + end) << OptionalChain(only(2, slot(u"Booster"_s, true, { 0.25f })));
    // The float lacks its last byte, so the checksum byte cannot complete it and index 0 stays
    // 0.5.
    QTest::newRow("entry overlapping the checksum byte is not read")
        << QByteArray(fixstr("Booster") + raw({ 0xC3, 0x00, 0x91 }) + floatBytes(0.25f).left(4) + end)
        << OptionalChain(only(2, slot(u"Booster"_s, true, { 0.5f })));
    QTest::newRow("three characters are never normalised")
        << QByteArray(fixstr("Twi") + "\xC3" + end) << OptionalChain();
    QTest::newRow("four characters are") << QByteArray(
        fixstr("Plex") + "\xC2" + end) << OptionalChain(only(3, slot(u"Plexi"_s, false, unread5, u"Plex"_s)));
    QTest::newRow("an exact key of three characters needs no normalising")
        << QByteArray(fixstr("EVH") + "\xC3" + end) << OptionalChain(only(3, slot(u"EVH"_s, true, unread5)));
    // Seventy printable bytes run on from "Twin" and become part of one unknown identifier, so
    // nothing is recognised.
    QTest::newRow("printable bytes after an identifier join it")
        << QByteArray(fixstr("Twin") + QByteArray(70, 'z') + end) << OptionalChain();
    QTest::newRow("nothing recognised") << QByteArray(fixstr("Wobble") + "\xC3" + end) << OptionalChain();
    QTest::newRow("empty body") << QByteArray() << OptionalChain();
}

void TestToneParser::compactScan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(OptionalChain, expected);

    // compareResult also checks that the scan reports the name it is given.
    compareResult(ZozavToneParser::compactScan(u"Scanned"_s, bytes, 0), expected, u"Scanned"_s);
}

void TestToneParser::normalisation_data()
{
    QTest::addColumn<QString>("text");
    // Each row maps a read identifier to the catalogue dspId expected, or to an empty string when
    // normalizedEffect finds none.
    QTest::addColumn<QString>("expected"); // empty for none

    QTest::newRow("part after the dot") << u"zz.reverb"_s << u"bias.reverb"_s;
    QTest::newRow("part after the last dot") << u"a.b.noisegate"_s << u"bias.noisegate"_s;
    QTest::newRow("part after the dot too short") << u"abc.rev"_s << QString();
    QTest::newRow("without its first two characters") << u"xxComp"_s << u"LA2AComp"_s;
    QTest::newRow("not shorter than the key") << u"xxTwin"_s << QString();
    QTest::newRow("unique prefix") << u"BlueCo"_s << u"BlueComp"_s;
    // "Delay" begins several keys, so no single match is chosen.
    QTest::newRow("prefix of several keys") << u"Delay"_s << QString();
    QTest::newRow("fewer than four characters") << u"Twi"_s << QString();
    // An exact key is not matched by its own prefix, so normalizedEffect returns nothing for it.
    QTest::newRow("exact key is no prefix of itself") << u"Booster"_s << QString();
}

void TestToneParser::normalisation()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const EffectInfo *info = ZozavToneParser::normalizedEffect(text);
    // A null result compares as an empty string, matching rows that expect none.
    QCOMPARE(info ? info->dspId : QString(), expected);
}

void TestToneParser::strategies_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::addColumn<QVariantList>("values");

    // An invalid QVariant stands for an unset optional in the rows below.
    const QVariant none;
    // toneSendTimeout, maxToneSendRetries, postSendRefreshDelay,
    // nonChunkedBlockInterval, nonChunkedPresetSwitchDelay, maxWriteLength,
    // appendsTrailingZero, usesChunkAcks, usesNonChunkedBlockAcks,
    // ignoresPayloadsWhileSending, preservesLocalToneName,
    // usesPostSendHandshake, tracksDeltaAcks, hardwareChangeRefreshDelay,
    // completesOnPresetSwitchAck
    const QVariantList zozav2
        = { 12.0, 1, 5.0, 0.0, 0.0, 100, true, true, false, true, true, true, true, none, false };
    const QVariantList zozavGO
        = { 6.0, 1, none, 0.03, 0.08, none, false, false, true, false, false, false, false, none, true };
    const QVariantList fallback
        = { 4.0, 2, 0.25, 0.0, 0.0, none, false, false, false, true, false, false, false, 0.25, true };
    QTest::newRow("Zozav 2") << ZozavAmpModel::Zozav2 << zozav2;
    QTest::newRow("Zozav GO") << ZozavAmpModel::ZozavGO << zozavGO;
    QTest::newRow("Zozav 40") << ZozavAmpModel::Zozav40 << fallback;
    QTest::newRow("unknown") << ZozavAmpModel::Unknown << fallback;
}

void TestToneParser::strategies()
{
    QFETCH(ZozavAmpModel, model);
    QFETCH(QVariantList, values);

    const ZozavAmpStrategy &s = ZozavAmpStrategy::forModel(model);
    // Maps an unset optional to an invalid QVariant, and a set one to its value.
    auto optional = [](const auto &value) { return value ? QVariant(*value) : QVariant(); };
    const QVariantList actual = {
        s.toneSendTimeout,
        s.maxToneSendRetries,
        optional(s.postSendRefreshDelay),
        s.nonChunkedBlockInterval,
        s.nonChunkedPresetSwitchDelay,
        optional(s.maxWriteLength),
        s.appendsTrailingZero,
        s.usesChunkAcks,
        s.usesNonChunkedBlockAcks,
        s.ignoresPayloadsWhileSending,
        s.preservesLocalToneName,
        s.usesPostSendHandshake,
        s.tracksDeltaAcks,
        optional(s.hardwareChangeRefreshDelay),
        s.completesOnPresetSwitchAck,
    };
    QCOMPARE(actual.size(), values.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QVERIFY2(actual.at(i) == values.at(i), qPrintable(u"requirement %1"_s.arg(i + 1)));
    // One shared instance per strategy.
    QCOMPARE(&ZozavAmpStrategy::forModel(model), &s);
}

void TestToneParser::writerRoundTrip()
{
    // Seven catalogue effects in slot order, each with all its parameters.
    const QList<std::pair<QString, bool>> effects = {
        { u"bias.noisegate"_s, true },
        { u"BlueComp"_s, false },
        { u"KlonCentaurSilver"_s, true },
        { u"OrangeAD30"_s, true },
        { u"GuitarEQ6"_s, false },
        { u"VintageDelay"_s, true },
        { u"bias.reverb"_s, false },
    };
    ZozavTonePayload payload;
    payload.bpm = 96.0f;
    // The aggregate order is name, icon, description, version, id, as everyFieldOfTheBody's reads
    // confirm.
    payload.meta = { u"Round Trip 7"_s, u"icon.png"_s, u"written then read"_s, u"1.2"_s, u"ROUND-TRIP"_s };
    Chain expected;
    int step = 0;
    for (const auto &[dspId, active] : effects) {
        // Uses each effect's full parameter count from the catalogue, so no slot is padded with
        // 0.5.
        const qsizetype count = EffectInfo::lookup(dspId)->params.size();
        ZozavTonePayload::Effect effect { active, dspId, {} };
        QList<float> values;
        for (qsizetype i = 0; i < count; ++i) {
            // Gives values from 0 to 1.00 that differ from slot to slot: step 3 gives 111 % 101 =
            // 10, so 0.10.
            const float value = float((step++ * 37) % 101) / 100.0f; // in [0, 1]
            effect.params.append({ i, value });
            values.append(value);
        }
        payload.sigpath.append(effect);
        expected.append(slot(dspId, active, values));
    }

    const auto body = ZozavMessageEncoder::encodePreset(payload);
    QVERIFY(body);

    // The general path must return the exact chain, wire identifiers included.
    const ZozavParsedTone general = ZozavToneParser::parseWithFallbacks(*body);
    QVERIFY(general.succeeded());
    QCOMPARE(general.name, payload.meta.name);
    compareChains(*general.effectSlots, expected);

    // parseZozav2 is checked on dspId, active and params only; the wire identifier is not
    // compared.
    const ZozavParsedTone zozav2 = ZozavToneParser::parseZozav2(*body);
    QVERIFY(zozav2.succeeded());
    QCOMPARE(zozav2.name, payload.meta.name);
    QCOMPARE(zozav2.effectSlots->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Slot &read = zozav2.effectSlots->at(i);
        QCOMPARE(read.dspId, expected.at(i).dspId);
        QCOMPARE(read.active, expected.at(i).active);
        QCOMPARE(read.params, expected.at(i).params);
    }
}

void TestToneParser::everyFieldOfTheBody_data()
{
    QTest::addColumn<QByteArray>("body");
    // levels is how many level floats the body holds, or -1 when ZozavToneBody::read must refuse
    // it.
    QTest::addColumn<int>("levels"); // -1: the body reads in no layout

    ZozavTonePayload payload;
    payload.bpm = 96.5f;
    payload.loudness = 0.5f;
    payload.extraGain = 0.25f;
    payload.meta = { u"Crème"_s, u"icon.png"_s, u"Every field"_s, u"1.2"_s, u"EVERY-FIELD"_s };
    for (int i = 0; i < 7; ++i)
        payload.sigpath.append(
            { i % 2 == 0, u"bias.noisegate"_s, { { 0, 0.125f * float(i) }, { 1, -0.0f } } });
    // Dereferenced without a check because this payload is within every limit.
    const QByteArray full = *ZozavMessageEncoder::encodePreset(payload);
    QTest::newRow("both levels") << full << 2;
    ZozavTonePayload noLevels = payload;
    noLevels.loudness.reset();
    noLevels.extraGain.reset();
    QTest::newRow("no levels") << *ZozavMessageEncoder::encodePreset(noLevels) << 0;
    // A third float before the checksum fits no layout, as do a body cut 6 bytes short and one
    // without its checksum.
    QTest::newRow("a third number after the effects")
        << QByteArray(full).insert(full.size() - 1, floatBytes(0.75f)) << -1;
    QTest::newRow("cut short") << full.first(full.size() - 6) << -1;
    QTest::newRow("no checksum") << full.first(full.size() - 1) << -1;
}

void TestToneParser::everyFieldOfTheBody()
{
    QFETCH(QByteArray, body);
    QFETCH(int, levels);
    const std::optional<ZozavToneBody> read = ZozavToneBody::read(body);
    QCOMPARE(read.has_value(), levels >= 0);
    // Both parse orders carry what the body reads to, beside the chain.
    for (const ZozavAmpModel model :
        { ZozavAmpModel::Zozav2, ZozavAmpModel::ZozavGO, ZozavAmpModel::Zozav40 }) {
        const ZozavParsedTone parsed = ZozavAmpStrategy::forModel(model).parse(body);
        // A parsed tone carries the body fields only when the parse succeeded and
        // ZozavToneBody::read accepts the same bytes.
        QCOMPARE(parsed.body.has_value(), parsed.succeeded() && read.has_value());
    }
    if (!read)
        return;
    QCOMPARE(read->id, "EVERY-FIELD"_ba);
    QCOMPARE(read->name, u"Crème"_s.toUtf8());
    QCOMPARE(read->version, std::optional("1.2"_ba));
    QCOMPARE(read->description, std::optional("Every field"_ba));
    QCOMPARE(read->icon, std::optional("icon.png"_ba));
    // bpm and levels are held as raw float bits, so they compare exactly.
    QCOMPARE(read->bpm, std::optional(std::bit_cast<quint32>(96.5f)));
    const QList<quint32> both { std::bit_cast<quint32>(0.5f), std::bit_cast<quint32>(0.25f) };
    // first(levels) gives the expected list: empty for 0 levels, both floats for 2.
    QCOMPARE(read->levels, std::optional(both.first(levels)));
    QCOMPARE(read->effects.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const ZozavToneBody::Effect &effect = read->effects.at(i);
        QCOMPARE(effect.dspId, "bias.noisegate"_ba);
        QCOMPARE(effect.active, i % 2 == 0);
        const QList<std::pair<quint8, quint32>> entries {
            { 0, std::bit_cast<quint32>(0.125f * float(i)) },
            { 1, 0x80000000u }, // -0: the bits, not the value
        };
        QCOMPARE(effect.entries, entries);
    }
}

// Runs the slots without a GUI; the .moc include builds the meta-object for the Q_OBJECT class in
// this file.
QTEST_GUILESS_MAIN(TestToneParser)
#include "tst_toneparser.moc"
