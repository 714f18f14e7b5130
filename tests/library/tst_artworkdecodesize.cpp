// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The size pictures are decoded at: scaled down (never up) to cover the
// largest frame they are shown in, and cut to what some frame can show, so a
// picture costs what its frames show whatever the server sent.
#include "ArtworkDecodeSize.h"
#include "ToneImageFiles.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

namespace {

// A card-like 4:3 frame and a square thumbnail.
const QList<QSizeF> frames { QSizeF(200, 150), QSizeF(100, 100) };

// A picture in `format`: red, with a green band `band` wide down the middle
// (all green without a band).
QByteArray encoded(QSize size, int band, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(band > 0 ? Qt::red : Qt::green);
    if (band > 0) {
        QPainter painter(&image);
        painter.fillRect(QRect((size.width() - band) / 2, 0, band, size.height()), Qt::green);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestArtworkDecodeSize : public QObject
{
    Q_OBJECT

private slots:
    void plan_data()
    {
        QTest::addColumn<QList<QSizeF>>("shownIn");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<QRect>("clip");

        QTest::newRow("no frames: whole")
            << QList<QSizeF>() << 1.0 << QSize(4096, 4096) << QSize(4096, 4096) << QRect(0, 0, 4096, 4096);
        QTest::newRow("large square")
            << frames << 1.0 << QSize(4096, 4096) << QSize(200, 200) << QRect(0, 0, 200, 200);
        QTest::newRow("large square, two pixels a point")
            << frames << 2.0 << QSize(4096, 4096) << QSize(400, 400) << QRect(0, 0, 400, 400);
        QTest::newRow("smaller than the frames: not enlarged")
            << frames << 1.0 << QSize(120, 90) << QSize(120, 90) << QRect(0, 0, 120, 90);
        QTest::newRow("wide: as high as the frames, the middle kept")
            << frames << 1.0 << QSize(3000, 300) << QSize(1500, 150) << QRect(650, 0, 200, 150);
        QTest::newRow("long strip") << frames << 1.0 << QSize(65536, 256) << QSize(38400, 150)
                                    << QRect(19100, 0, 200, 150);
        QTest::newRow("long strip lower than the frames: not scaled, the middle kept")
            << frames << 1.0 << QSize(65536, 100) << QSize(65536, 100) << QRect(32701, 0, 134, 100);
        QTest::newRow("tall strip") << frames << 1.0 << QSize(100, 8000) << QSize(100, 8000)
                                    << QRect(0, 3950, 100, 100);
        // Only the 4:3 frame: the square's top and bottom are never shown.
        QTest::newRow("one frame") << QList<QSizeF> { QSizeF(200, 150) } << 1.0 << QSize(1000, 1000)
                                   << QSize(200, 200) << QRect(0, 25, 200, 150);
        QTest::newRow("empty picture") << frames << 1.0 << QSize(0, 0) << QSize(0, 0) << QRect(0, 0, 0, 0);
    }

    void plan()
    {
        QFETCH(QList<QSizeF>, shownIn);
        QFETCH(qreal, ratio);
        QFETCH(QSize, natural);
        QFETCH(QSize, scaled);
        QFETCH(QRect, clip);
        const ArtworkDecodeSize size(shownIn, ratio);
        QCOMPARE(size.plan(natural), (ArtworkDecodeSize::Plan { scaled, clip }));
    }

    // Both formats come out at the planned part, cut from the middle.
    void decodesThePlannedPart_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("band");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("png square") << QByteArray("PNG") << QSize(2000, 2000) << 0 << QSize(200, 200);
        QTest::newRow("jpeg square") << QByteArray("JPEG") << QSize(2000, 2000) << 0 << QSize(200, 200);
        QTest::newRow("png strip") << QByteArray("PNG") << QSize(4000, 100) << 200 << QSize(134, 100);
        QTest::newRow("jpeg strip") << QByteArray("JPEG") << QSize(4000, 100) << 200 << QSize(134, 100);
        QTest::newRow("png small") << QByteArray("PNG") << QSize(60, 60) << 0 << QSize(60, 60);
    }

    void decodesThePlannedPart()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, natural);
        QFETCH(int, band);
        QFETCH(QSize, decoded);
        const QImage image = ToneImageFiles::decode(
            encoded(natural, band, format.constData()), ArtworkDecodeSize(frames, 1));
        QCOMPARE(image.size(), decoded);
        // Green all through: the middle, not an end (JPEG only nearly).
        for (const QPoint at : { QPoint(0, 0), image.rect().center(), image.rect().bottomRight() }) {
            const QColor pixel = image.pixelColor(at);
            QVERIFY2(pixel.green() > 200 && pixel.red() < 60, qPrintable(pixel.name()));
        }
        // Without a decode size, the whole picture.
        QCOMPARE(ToneImageFiles::decode(encoded(natural, band, format.constData())).size(), natural);
    }
};

QTEST_MAIN(TestArtworkDecodeSize)
#include "tst_artworkdecodesize.moc"
