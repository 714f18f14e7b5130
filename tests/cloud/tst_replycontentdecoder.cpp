// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reply bodies as the server meant them, their content encoding undone as
// the bytes arrive in pieces of any size, and never decoded far past the
// limit whatever they inflate to.
#include "HostileReplyServer.h"
#include "ReplyContentDecoder.h"

#include <QTest>

#include <zlib.h>

using Outcome = ReplyContentDecoder::Outcome;

namespace {

enum class Framing { Gzip, Zlib };

// Compresses data in one go: the output buffer is sized by deflateBound, so a single deflate call
// with Z_FINISH writes the whole stream, and an empty array comes back only when deflateInit2
// fails.
QByteArray compressed(const QByteArray &data, Framing framing)
{
    z_stream stream {};
    // zlib writes gzip framing when 16 is added to the window bits, so Gzip asks for 15 + 16 = 31
    // and Zlib for plain 15.
    const int windowBits = framing == Framing::Gzip ? MAX_WBITS + 16 : MAX_WBITS;
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is the worst-case size for this stream's settings, so the buffer cannot run
    // short of room before Z_FINISH completes.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // avail_out counts the bytes left unwritten, so cutting them off keeps only the output: a
    // 2000-byte buffer with 1400 left over keeps 600 bytes.
    out.truncate(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

// Text that compresses well and is easy to tell apart when mangled.
QByteArray sampleText(int lines)
{
    // Every line carries its own numbers, so a piece dropped, repeated or shifted by the decoder
    // shows up when bodies are compared.
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "{\"id\": \"tone-" + QByteArray::number(i) + "\", \"name\": \"Crunch "
            + QByteArray::number(i * 7) + "\"},\n";
    return text;
}

// What decodeInPieces saw: the outcome of its last decode call, everything appended to the body so
// far, and whether the decoder said the stream had ended.
struct Decoded
{
    // Starts as Decoded so the loop in decodeInPieces runs at all; an empty input leaves it
    // Decoded.
    Outcome outcome = Outcome::Decoded;
    QByteArray body;
    bool complete = false;
};

// `encoded` handed over `piece` bytes at a time, as a reply delivers it.
Decoded decodeInPieces(const QByteArray &encoding, const QByteArray &encoded, qsizetype piece, qint64 limit)
{
    ReplyContentDecoder decoder(encoding);
    Decoded decoded;
    // Stops offering pieces at the first outcome other than Decoded. The last piece is shortened
    // with qMin so it never reaches past the end: 3100 bytes in pieces of 1500 go as 1500, 1500
    // and 100.
    for (qsizetype at = 0; at < encoded.size() && decoded.outcome == Outcome::Decoded; at += piece)
        decoded.outcome = decoder.decode(
            QByteArrayView(encoded).sliced(at).first(qMin(piece, encoded.size() - at)), decoded.body, limit);
    // Read whatever the outcome, so failing rows can check that no end of stream was reported.
    decoded.complete = decoder.isComplete();
    return decoded;
}

} // namespace

// Lets Outcome be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Outcome)

class TestReplyContentDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the encoding as it would appear in the reply, the bytes as sent, the expected
    // outcome, the expected body and whether the decoder should see the end of the stream.
    void decodesWhatArrives_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("body"); // decoded whole, or the start of it
        QTest::addColumn<bool>("complete");

        const QByteArray text = sampleText(2000);
        const QByteArray gzip = compressed(text, Framing::Gzip);
        const QByteArray zlib = compressed(text, Framing::Zlib);
        QTest::newRow("no encoding") << QByteArray() << text << Outcome::Decoded << text << true;
        QTest::newRow("identity") << QByteArray("identity") << text << Outcome::Decoded << text << true;
        QTest::newRow("gzip") << QByteArray("gzip") << gzip << Outcome::Decoded << text << true;
        // The name is matched ignoring case and surrounding blanks, and x-gzip is read as gzip.
        QTest::newRow("x-gzip, upper case, blanks")
            << QByteArray(" X-GZIP ") << gzip << Outcome::Decoded << text << true;
        QTest::newRow("deflate") << QByteArray("deflate") << zlib << Outcome::Decoded << text << true;
        // A deflate reply is accepted in gzip framing as well as zlib framing.
        QTest::newRow("deflate in gzip framing")
            << QByteArray("deflate") << gzip << Outcome::Decoded << text << true;
        // Two gzip members back to back decode to both texts in order, and the stream counts as
        // complete only after the second.
        QTest::newRow("gzip members one after another")
            << QByteArray("gzip") << gzip + compressed("tail", Framing::Gzip) << Outcome::Decoded
            << text + "tail" << true;
        // Half a gzip stream decodes without error but is not complete; decodesWhatArrives then
        // checks the body only as a prefix of the text.
        QTest::newRow("cut short") << QByteArray("gzip") << gzip.first(gzip.size() / 2) << Outcome::Decoded
                                   << text << false;
        QByteArray corrupt = zlib;
        // Flips bits in the middle byte of the zlib stream so that inflating it fails partway.
        corrupt[corrupt.size() / 2] = char(corrupt.at(corrupt.size() / 2) ^ 0x5a);
        QTest::newRow("corrupt") << QByteArray("deflate") << corrupt << Outcome::Unreadable << QByteArray()
                                 << false;
        QTest::newRow("not compressed at all")
            << QByteArray("gzip") << text << Outcome::Unreadable << QByteArray() << false;
        QTest::newRow("an encoding not asked for")
            << QByteArray("br") << text << Outcome::Unreadable << QByteArray() << false;
        // Only one encoding is undone, so a list of two is Unreadable even though the bytes really
        // are gzip inside gzip.
        QTest::newRow("two encodings") << QByteArray("gzip, gzip") << compressed(gzip, Framing::Gzip)
                                       << Outcome::Unreadable << QByteArray() << false;
        // Three MiB and five bytes of zeros compressed by compressedZeros are expected to decode
        // whole, well under the 64 MiB limit used in decodesWhatArrives.
        const QByteArray zeros(3 * 1024 * 1024 + 5, '\0');
        QTest::newRow("zeros of the hostile server, gzip")
            << QByteArray("gzip") << HostileReplyServer::compressedZeros("gzip", zeros.size())
            << Outcome::Decoded << zeros << true;
        QTest::newRow("zeros of the hostile server, deflate")
            << QByteArray("deflate") << HostileReplyServer::compressedZeros("deflate", zeros.size())
            << Outcome::Decoded << zeros << true;
    }

    // Each row is decoded three times, the whole input at once, in 1500-byte pieces and a byte at
    // a time, so the result must not depend on where the input is split.
    void decodesWhatArrives()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, encoded);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, body);
        QFETCH(bool, complete);
        // Whole, in network-sized pieces, and a byte at a time.
        for (const qsizetype piece : { encoded.size(), qsizetype(1500), qsizetype(1) }) {
            // A 64 MiB limit is far above any row's decoded size, so TooLarge never comes up here.
            const Decoded decoded = decodeInPieces(encoding, encoded, piece, 64 * 1024 * 1024);
            QCOMPARE(decoded.outcome, outcome);
            QCOMPARE(decoded.complete, complete);
            // A failing row is checked only for its outcome and completeness; its body is whatever
            // was appended before the failure.
            if (outcome != Outcome::Decoded)
                continue;
            if (complete)
                QCOMPARE(decoded.body, body);
            else // as far as it came
                QVERIFY(!decoded.body.isEmpty() && body.startsWith(decoded.body));
        }
    }

    // Decoded a few kilobytes a call: never more at once, the bytes not
    // used carried to the next call, and the same body in the end.
    void decodesInSteps_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("body");
        const QByteArray text = sampleText(20000);
        QTest::newRow("no encoding") << QByteArray() << text << text;
        QTest::newRow("gzip") << QByteArray("gzip") << compressed(text, Framing::Gzip) << text;
        const QByteArray zeros(3 * 1024 * 1024, '\0');
        QTest::newRow("deflate of zeros")
            << QByteArray("deflate") << HostileReplyServer::compressedZeros("deflate", zeros.size()) << zeros;
    }

    // decodeSome takes a view of the input still unread and a cap on the output of one call, and
    // returns a Step holding the outcome and how many input bytes it used.
    void decodesInSteps()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, body);
        constexpr qint64 most = 4096 + 17;
        ReplyContentDecoder decoder(encoding);
        QByteArray decoded;
        QByteArrayView rest = encoded;
        int calls = 0;
        // Decoding goes on while input remains or the decoder still holds output it has not yet
        // handed over; the call count caps the loop if the decoder stops making progress.
        while ((!rest.isEmpty() || decoder.holdsOutput()) && calls < 10000) {
            ++calls;
            const qsizetype before = decoded.size();
            const ReplyContentDecoder::Step step = decoder.decodeSome(rest, decoded, 64 * 1024 * 1024, most);
            QCOMPARE(step.outcome, Outcome::Decoded);
            QVERIFY(decoded.size() - before <= most);
            // Each call must use input or produce output, otherwise the loop would spin until the
            // call cap.
            QVERIFY(step.used > 0 || decoded.size() > before);
            // Only the used bytes are dropped; the rest of the view is offered again on the next
            // call.
            rest = rest.sliced(step.used);
        }
        // With at most 4113 bytes a call, 3 MiB of zeros (3145728 bytes) take at least 3145728 /
        // 4113 = 764 calls.
        QVERIFY(calls >= body.size() / most);
        QVERIFY(decoder.isComplete());
        QCOMPARE(decoded, body);
    }

    // A body past the limit stops there, whether it came so or inflated so:
    // what was decoded runs at most a piece of 64 KiB past the limit, and
    // nothing more is decoded.
    void stopsPastTheLimit_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("no encoding") << QByteArray() << QByteArray(4 * 1024 * 1024, 'x');
        QTest::newRow("gzip of a gigabyte")
            << QByteArray("gzip") << HostileReplyServer::compressedZeros("gzip", qint64(1) << 30);
        QTest::newRow("deflate of a gigabyte")
            << QByteArray("deflate") << HostileReplyServer::compressedZeros("deflate", qint64(1) << 30);
    }

    void stopsPastTheLimit()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, encoded);
        constexpr qint64 limit = 1024 * 1024;
        // The same input is given whole and in 16 KiB pieces, each time to a new decoder with a 1
        // MiB limit.
        for (const qsizetype piece : { encoded.size(), qsizetype(16 * 1024) }) {
            ReplyContentDecoder decoder(encoding);
            QByteArray body;
            Outcome outcome = Outcome::Decoded;
            qsizetype at = 0;
            // The loop ends at the first outcome other than Decoded, with at already one piece
            // past the piece that returned TooLarge.
            for (; at < encoded.size() && outcome == Outcome::Decoded; at += piece)
                outcome = decoder.decode(
                    QByteArrayView(encoded).sliced(at).first(qMin(piece, encoded.size() - at)), body, limit);
            QCOMPARE(outcome, Outcome::TooLarge);
            QVERIFY2(body.size() > limit && body.size() <= limit + 64 * 1024,
                qPrintable(QString::number(body.size())));
            // Stopped with most of what it was given unread.
            QVERIFY(at < encoded.size() || piece == encoded.size());
            const qsizetype held = body.size();
            // Once TooLarge, the decoder keeps returning it and appends nothing, even when given
            // the whole input again.
            QCOMPARE(decoder.decode(encoded, body, limit), Outcome::TooLarge);
            QCOMPARE(body.size(), held);
            QVERIFY(!decoder.isComplete());
        }
    }
};

QTEST_GUILESS_MAIN(TestReplyContentDecoder)
#include "tst_replycontentdecoder.moc"
