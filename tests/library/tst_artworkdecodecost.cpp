// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What decoding a picture takes, counted from its header: never less than
// a decode really took (measured with Qt 6.4.2, see
// bench/measure_hostile_replies decode-costs), and not far above; and
// pictures that would take more than the cap are refused undecoded, while
// large pictures that cost little are decoded.
#include "ArtworkDecodeCost.h"
#include "ArtworkDecodeSize.h"
#include "ToneImageFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

namespace {

// Converts the counted byte totals to MiB for comparison with the measured figures, and sizes the
// progressive layouts below.
constexpr qint64 mebibyte = 1024 * 1024;

// A card frame and a thumbnail, two pixels a point: 4096 x 4096 pictures
// are decoded at 616 x 616.
const ArtworkDecodeSize shown({ QSizeF(260, 195), QSizeF(308, 180), QSizeF(48, 48) }, 2);

// Writes `image` in `format` through Qt's image writer into an in-memory buffer and returns the
// bytes. The data rows encode PNG and JPEG this way.
QByteArray encoded(QImage image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Painted once in ARGB32 with a semi-transparent colour, then converted. Every target format, from
// 16-bit RGBA down to 1-bit, therefore starts from the same content and holds it as nearly as it
// can.
QImage filled(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50, 180));
    return image.convertToFormat(format);
}

// The first bytes of a PNG: its signature and header chunk.
QByteArray pngHeader(bool interlaced)
{
    // The byte appended after these 28 is set from `interlaced`, and four zero bytes close the
    // chunk. The layout rows expect the interlaced result to follow that one byte.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x10\0\0\0\x10\0\x08\x06\0\0", 28);
    bytes += char(interlaced ? 1 : 0);
    return bytes + QByteArray(4, '\0');
}

// A JPEG up to its frame header: `marker` 0xc0 (baseline) or 0xc2
// (progressive), 64 x 48, its components' sampling given.
QByteArray jpegHeader(quint8 marker, const QList<quint8> &sampling)
{
    QByteArray bytes("\xff\xd8\xff\xe0\0\x04\0\0", 8); // a short application segment first
    bytes += char(0xff);
    bytes += char(marker);
    // The length covers itself (2 bytes), the five fixed bytes, the component count (1) and three
    // bytes for each component. For three components that is 8 + 9 = 17.
    const int length = 8 + 3 * int(sampling.size());
    bytes += char(length >> 8);
    bytes += char(length & 0xff);
    bytes += QByteArray("\x08\0\x30\0\x40", 5);
    bytes += char(sampling.size());
    // Each component gets an identifier counting from 1, its sampling byte as given, and a zero.
    for (int i = 0; i < sampling.size(); ++i) {
        bytes += char(i + 1);
        bytes += char(sampling.at(i));
        bytes += char(0);
    }
    return bytes;
}

} // namespace

// QTest data columns can only carry types known to Qt's metatype system, so the pixel format enum
// and the layout struct are declared here for the addColumn and QFETCH calls below.
Q_DECLARE_METATYPE(QImage::Format)
Q_DECLARE_METATYPE(ArtworkDecodeCost::Layout)

class TestArtworkDecodeCost : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs some bytes with the layout expected from them. Coefficient bytes are non-zero
    // only for progressive JPEG headers, and real encoded pictures must read the same as the bare
    // headers.
    void layout_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<qint64>("coefficientBytes");

        QTest::newRow("png") << encoded(filled(QSize(8, 8), QImage::Format_ARGB32), "PNG") << false
                             << qint64(0);
        QTest::newRow("png header, interlaced") << pngHeader(true) << true << qint64(0);
        QTest::newRow("png header, not interlaced") << pngHeader(false) << false << qint64(0);
        QTest::newRow("baseline jpeg")
            << encoded(filled(QSize(64, 48), QImage::Format_RGB32), "JPEG") << false << qint64(0);
        QTest::newRow("baseline jpeg header") << jpegHeader(0xc0, { 0x22, 0x11, 0x11 }) << false << qint64(0);
        // 64 x 48: luma in 8 x 6 blocks, each chroma in 4 x 3; 128 bytes a block.
        QTest::newRow("progressive jpeg, 4:2:0")
            << jpegHeader(0xc2, { 0x22, 0x11, 0x11 }) << false << qint64((8 * 6 + 2 * 4 * 3) * 128);
        // With no subsampling, all three components have 8 x 6 blocks: 3 x 48 x 128 = 18432 bytes.
        QTest::newRow("progressive jpeg, 4:4:4")
            << jpegHeader(0xc2, { 0x11, 0x11, 0x11 }) << false << qint64(3 * 8 * 6 * 128);
        // A single component holds just the luma blocks: 48 x 128 = 6144 bytes.
        QTest::newRow("progressive jpeg, grey") << jpegHeader(0xc2, { 0x11 }) << false << qint64(8 * 6 * 128);
        // Chopping four bytes leaves the last component's entry incomplete. The frame header is
        // then unreadable, and the expected result is the plain layout rather than a partial
        // count.
        QTest::newRow("progressive jpeg, cut short")
            << jpegHeader(0xc2, { 0x22, 0x11, 0x11 }).chopped(4) << false << qint64(0);
        // Empty input and bytes of another format both give the default layout: not interlaced, no
        // coefficient bytes.
        QTest::newRow("nothing") << QByteArray() << false << qint64(0);
        QTest::newRow("not a picture") << QByteArray("GIF89a, or anything") << false << qint64(0);
    }

    // The whole Layout is compared at once, so both the interlaced flag and the coefficient bytes
    // must match.
    void layout()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, interlaced);
        QFETCH(qint64, coefficientBytes);
        QCOMPARE(
            ArtworkDecodeCost::layout(bytes), (ArtworkDecodeCost::Layout { interlaced, coefficientBytes }));
    }

    // Pictures of 4096 x 4096 decoded at 616 x 616 (or whole), as the reader
    // reports them, beside the most their decode took.
    void countsAtLeastWhatADecodeTakes_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage::Format>("pixels");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<ArtworkDecodeCost::Layout>("layout");
        QTest::addColumn<double>("measuredMiB");

        // Default-constructed: not interlaced, no coefficient bytes, as for baseline JPEG and
        // plain PNG.
        const ArtworkDecodeCost::Layout plain;
        const ArtworkDecodeCost::Layout interlaced { true, 0 };
        // For 4096 x 4096, luma has 512 x 512 blocks of 128 bytes, which is 32 MiB. In 4:2:0, each
        // of the two chroma planes has 256 x 256 blocks, adding 16 MiB, for 48 in all. Grey is the
        // luma alone, 32 MiB.
        const ArtworkDecodeCost::Layout progressiveColour { false, 48 * mebibyte }; // 4:2:0
        const ArtworkDecodeCost::Layout progressiveGrey { false, 32 * mebibyte };
        // Columns per row: the file format, the pixel format the reader reports, whether the
        // picture is decoded at the shown size or whole, the layout taken from its header, and the
        // measured peak in MiB.
        QTest::newRow("png, 16-bit RGBA")
            << QByteArray("png") << QImage::Format_RGBA64 << true << plain << 259.2;
        QTest::newRow("png, 16-bit RGB")
            << QByteArray("png") << QImage::Format_RGBX64 << true << plain << 131.3;
        QTest::newRow("png, 16-bit grey")
            << QByteArray("png") << QImage::Format_Grayscale16 << true << plain << 192.2;
        QTest::newRow("png, 8-bit grey")
            << QByteArray("png") << QImage::Format_Grayscale8 << true << plain << 96.4;
        QTest::newRow("png, palette")
            << QByteArray("png") << QImage::Format_Indexed8 << true << plain << 96.1;
        QTest::newRow("png, 1-bit") << QByteArray("png") << QImage::Format_Mono << true << plain << 68.2;
        QTest::newRow("png, 8-bit RGBA")
            << QByteArray("png") << QImage::Format_ARGB32 << true << plain << 1.7;
        QTest::newRow("png, 8-bit RGB") << QByteArray("png") << QImage::Format_RGB32 << true << plain << 1.7;
        QTest::newRow("png, 8-bit RGBA, interlaced")
            << QByteArray("png") << QImage::Format_ARGB32 << true << interlaced << 129.9;
        QTest::newRow("png, 8-bit RGB, interlaced")
            << QByteArray("png") << QImage::Format_RGB32 << true << interlaced << 65.7;
        QTest::newRow("png, 8-bit RGB, whole")
            << QByteArray("png") << QImage::Format_RGB32 << false << plain << 64.2;
        QTest::newRow("jpeg") << QByteArray("jpeg") << QImage::Format_RGB32 << true << plain << 5.8;
        QTest::newRow("jpeg, progressive")
            << QByteArray("jpeg") << QImage::Format_RGB32 << true << progressiveColour << 52.1;
        QTest::newRow("jpeg, grey") << QByteArray("jpeg") << QImage::Format_Grayscale8 << true << plain
                                    << 6.9;
        QTest::newRow("jpeg, grey, progressive")
            << QByteArray("jpeg") << QImage::Format_Grayscale8 << true << progressiveGrey << 33.1;
        QTest::newRow("jpeg, whole") << QByteArray("jpeg") << QImage::Format_RGB32 << false << plain << 64.4;
        QTest::newRow("jpeg, progressive, whole")
            << QByteArray("jpeg") << QImage::Format_RGB32 << false << progressiveColour << 112.2;
    }

    // A scaled row plans with `shown`. An unscaled row plans with a default ArtworkDecodeSize,
    // which is what the whole rows rely on to decode at full size.
    void countsAtLeastWhatADecodeTakes()
    {
        QFETCH(QByteArray, format);
        QFETCH(QImage::Format, pixels);
        QFETCH(bool, scaled);
        QFETCH(ArtworkDecodeCost::Layout, layout);
        QFETCH(double, measuredMiB);
        const QSize natural(4096, 4096);
        const ArtworkDecodeSize::Plan plan = scaled ? shown.plan(natural) : ArtworkDecodeSize().plan(natural);
        const double counted
            = double(ArtworkDecodeCost::peakBytes(format, pixels, natural, plan, layout)) / mebibyte;
        // The count may fall at most 1 MiB under the measure and at most 20% plus 2 MiB over it.
        // For 259.2 MiB measured, that accepts 258.2 to about 313.0. For 1.7 MiB measured, it
        // accepts 0.7 to 4.04.
        QVERIFY2(counted >= measuredMiB - 1 && counted <= measuredMiB * 1.2 + 2,
            qPrintable(
                QStringLiteral("counted %1 MiB, measured %2 MiB").arg(counted, 0, 'f', 1).arg(measuredMiB)));
    }

    // Refused undecoded past 64 MiB, whatever the size on the wire; a large
    // picture that decodes a row at a time straight to its shown size is
    // decoded.
    void refusesWhatCostsTooMuch_data()
    {
        // Each row gives a natural size and pixel format, and whether the picture should decode.
        // The row name carries the size the count comes to.
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QImage::Format>("pixels");
        QTest::addColumn<bool>("decoded");

        QTest::newRow("16-bit RGBA, 2048 x 2048: 70 MiB")
            << QSize(2048, 2048) << QImage::Format_RGBA64 << false;
        QTest::newRow("16-bit RGB, 2048 x 2048: 35 MiB")
            << QSize(2048, 2048) << QImage::Format_RGBX64 << true;
        QTest::newRow("16-bit grey, 2048 x 2048: 52 MiB")
            << QSize(2048, 2048) << QImage::Format_Grayscale16 << true;
        QTest::newRow("16-bit grey, 4096 x 2048: 100 MiB")
            << QSize(4096, 2048) << QImage::Format_Grayscale16 << false;
        QTest::newRow("8-bit grey, 4096 x 2048: 50 MiB")
            << QSize(4096, 2048) << QImage::Format_Grayscale8 << true;
        QTest::newRow("8-bit RGBA, 4096 x 4096: 2 MiB") << QSize(4096, 4096) << QImage::Format_ARGB32 << true;
        QTest::newRow("8-bit RGBA, 4097 x 4096: too many pixels")
            << QSize(4097, 4096) << QImage::Format_ARGB32 << false;
    }

    // Each picture is encoded as PNG at its natural size and decoded through
    // ToneImageFiles::decode for `shown`. A decoded picture must come out at the clip size of the
    // plan for that natural size; a refused one must be a null image.
    void refusesWhatCostsTooMuch()
    {
        QFETCH(QSize, natural);
        QFETCH(QImage::Format, pixels);
        QFETCH(bool, decoded);
        const QImage image = ToneImageFiles::decode(encoded(filled(natural, pixels), "PNG"), shown);
        if (decoded)
            QCOMPARE(image.size(), shown.plan(natural).clip.size());
        else
            QVERIFY(image.isNull());
    }
};

// QTEST_MAIN, unlike the GUI-less main in the address rule test, sets up a Qt application object
// of the type that matches the Qt modules the test is built with.
QTEST_MAIN(TestArtworkDecodeCost)
#include "tst_artworkdecodecost.moc"
