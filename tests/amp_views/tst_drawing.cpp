// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shadows, symbols and window backgrounds as the scene graph draws them: the
// same pictures as drawn directly, from textures that each window makes once
// and lets go of with the items that showed them.
#include "SharedTextures.h"
#include "SoftShadow.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The largest difference of one colour channel between two pictures of one
// size, or 256 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return largest;
}

int channelDistance(QColor a, QColor b)
{
    return std::max(
        { std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// The window as it is drawn now (a frame is rendered for it).
QImage frame(ViewHarness &harness)
{
    return harness.window()->grabWindow();
}

} // namespace

class DrawingTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ViewHarness::failOnWarnings(); }

    // A shadow of any size is its shape blurred, as if blurred at that very
    // size: the shared nine-patch's corners, edges and middle meet exactly.
    void aShadowIsItsShapeBlurred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("corner");

        QTest::newRow("a card's drop shadow") << QSize(262, 286) << 6.0 << 12.0;
        QTest::newRow("a card's selection glow") << QSize(270, 294) << 10.0 << 12.0;
        QTest::newRow("the connection steps' card") << QSize(420, 330) << 34.0 << 20.0;
        QTest::newRow("wide and low") << QSize(300, 70) << 6.0 << 12.0;
        QTest::newRow("too low for the patches to meet") << QSize(300, 40) << 6.0 << 12.0;
        QTest::newRow("a status dot's glow") << QSize(15, 15) << 4.0 << 3.5;
    }

    void aShadowIsItsShapeBlurred()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, blur);
        QFETCH(qreal, corner);
        const QColor colour = QColor::fromRgb(32, 48, 64, 150);

        ViewFixture fixture;
        ViewHarness harness(fixture.environment, u"amp_views"_s);
        const QByteArray qml = QStringLiteral(R"(
            import QtQuick
            import Ampwright.AmpViews
            Rectangle {
                property var environment
                color: "white"
                SoftShadow {
                    x: 10; y: 10; width: %1; height: %2
                    blurRadius: %3; cornerRadius: %4; color: "%5"
                }
            })")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(blur)
                                   .arg(corner)
                                   .arg(colour.name(QColor::HexArgb))
                                   .toUtf8();
        const int margin = 16;
        QVERIFY(harness.showSource(qml, {}, size + QSize(20 + 2 * margin, 20 + 2 * margin), margin));
        const QImage drawn = frame(harness).copy(QRect(QPoint(margin + 10, margin + 10), size));

        // The shape blurred at this size, in the colour, over white.
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
        shadow.fill(colour);
        {
            QPainter cut(&shadow);
            cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            cut.drawImage(0, 0, SoftShadow::blurredMask(size, blur, corner));
        }
        QPainter(&expected).drawImage(0, 0, shadow);
        QVERIFY2(largestDifference(drawn, expected) <= 2,
            qPrintable(u"differs by %1"_s.arg(largestDifference(drawn, expected))));
    }

    // Wherever a shadow lies, between pixels too, and however it is scaled
    // (a hovered card grows by 1.02), its pieces meet without a seam: from
    // each edge inwards it only darkens, and its middle is even.
    void aShadowHasNoSeams_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("whole pixels") << QPointF(10, 10) << QSizeF(220, 160) << 1.0;
        QTest::newRow("half pixels") << QPointF(10.5, 10.5) << QSizeF(220.5, 160.5) << 1.0;
        QTest::newRow("quarter pixels") << QPointF(10.25, 10.75) << QSizeF(219.75, 161.25) << 1.0;
        QTest::newRow("a hovered card's") << QPointF(10, 10) << QSizeF(220, 160) << 1.02;
        QTest::newRow("a hovered card's, a third over")
            << QPointF(10, 10) << QSizeF(220 + 2.0 / 3, 160 + 1.0 / 3) << 1.02;
        QTest::newRow("grown further") << QPointF(20.5, 20.25) << QSizeF(200.4, 150.6) << 1.13;
    }

    void aShadowHasNoSeams()
    {
        QFETCH(QPointF, at);
        QFETCH(QSizeF, size);
        QFETCH(qreal, scale);
        ViewFixture fixture;
        ViewHarness harness(fixture.environment, u"amp_views"_s);
        const QByteArray qml = QStringLiteral(R"(
            import QtQuick
            import Ampwright.AmpViews
            Rectangle {
                property var environment
                color: "white"
                SoftShadow {
                    x: %1; y: %2; width: %3; height: %4; scale: %5
                    blurRadius: 10; cornerRadius: 12; color: "#c0000000"
                }
            })")
                                   .arg(at.x())
                                   .arg(at.y())
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(scale)
                                   .toUtf8();
        QVERIFY(harness.showSource(qml, {}, QSize(260, 200), 0));
        const QImage drawn = frame(harness);
        const auto darkness = [&](int x, int y) { return 255 - qRed(drawn.pixel(x, y)); };

        // Where the shadow lies, grown about its centre.
        const QRectF shown(at + QPointF(size.width(), size.height()) * (1 - scale) / 2, size * scale);
        const int middleX = int(shown.center().x());
        const int middleY = int(shown.center().y());
        const int right = int(shown.right()) + 1;
        const int bottom = int(shown.bottom()) + 1;
        // From each side to the middle: never lighter than the pixel before.
        const auto inwards = [&](int from, int to, auto pixel) {
            const int step = from < to ? 1 : -1;
            for (int i = from; i != to; i += step) {
                if (pixel(i + step) + 1 < pixel(i))
                    return i;
            }
            return -1;
        };
        const auto along = [&](int x) { return darkness(x, middleY); };
        const auto down = [&](int y) { return darkness(middleX, y); };
        QCOMPARE(inwards(0, middleX, along), -1);
        QCOMPARE(inwards(right, middleX, along), -1);
        QCOMPARE(inwards(0, middleY, down), -1);
        QCOMPARE(inwards(bottom, middleY, down), -1);
        // The middle, more than the blur and the corner in from every side,
        // is one shade.
        const int reach = int(std::ceil((2 * 10 + 12 + 2) * scale));
        QSet<int> shades;
        for (int y = int(shown.y()) + reach; y < bottom - reach; ++y) {
            for (int x = int(shown.x()) + reach; x < right - reach; ++x)
                shades.insert(darkness(x, y));
        }
        QVERIFY2(shades.size() <= 2, qPrintable(u"%1 shades in the middle"_s.arg(shades.size())));
    }

    // The theme's background runs from its start colour in the top-left
    // corner to its end colour in the bottom-right one, at any proportions.
    void aBackgroundRunsCornerToCorner_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(400, 120);
        QTest::newRow("tall") << QSize(120, 300);
        QTest::newRow("square") << QSize(200, 200);
    }

    void aBackgroundRunsCornerToCorner()
    {
        QFETCH(QSize, size);
        const QColor start(Qt::red);
        const QColor end(Qt::blue);

        ViewFixture fixture;
        ViewHarness harness(fixture.environment, u"amp_views"_s);
        const QByteArray qml = QByteArrayLiteral(R"(
            import QtQuick
            import Ampwright.AmpViews
            DiagonalGradient {
                property var environment
                startColor: "red"
                endColor: "blue"
            })");
        QVERIFY(harness.showSource(qml, {}, size, 0));
        const QImage drawn = frame(harness);

        const qreal w = size.width();
        const qreal h = size.height();
        const QList<QPointF> points { { 0, 0 }, { w - 1, h - 1 }, { w - 1, 0 }, { 0, h - 1 },
            { w / 2, h / 2 }, { w / 4, 3 * h / 4 }, { 7 * w / 8, h / 8 } };
        for (const QPointF &point : points) {
            // Where the pixel's centre lies between the corners.
            const QPointF centre = point + QPointF(0.5, 0.5);
            const qreal t = std::clamp((centre.x() * w + centre.y() * h) / (w * w + h * h), 0.0, 1.0);
            const QColor expected = QColor::fromRgbF(float(start.redF() + t * (end.redF() - start.redF())), 0,
                float(start.blueF() + t * (end.blueF() - start.blueF())));
            const QColor shown = drawn.pixelColor(point.toPoint());
            QVERIFY2(channelDistance(shown, expected) <= 4,
                qPrintable(u"at %1,%2: %3 instead of %4"_s.arg(point.x()).arg(point.y()).arg(
                    shown.name(), expected.name())));
        }
    }

    // Every card of a page draws its shadow and its symbols from the same
    // few textures; they go when the cards go, and with the window.
    void cardsShareTheirTexturesAndLetGoOfThem()
    {
        ViewFixture fixture;
        auto harness = std::make_unique<ViewHarness>(fixture.environment, u"amp_views"_s);
        const QByteArray qml = QByteArrayLiteral(R"(
            import QtQuick
            import Ampwright.AmpViews
            Flow {
                property var environment
                property int cards: 20
                property color symbolColour: "black"
                spacing: 20
                Repeater {
                    model: cards
                    Item {
                        width: 100 + index % 3
                        height: 120
                        SoftShadow {
                            x: -6; y: -3; width: parent.width + 12; height: parent.height + 12
                            blurRadius: 6; cornerRadius: 12; color: "#40000000"
                        }
                        SymbolItem {
                            width: 16; height: 16
                            symbol: "heart"
                            color: index === 0 ? symbolColour : "black"
                        }
                    }
                }
            })");
        QQuickItem *page = harness->showSource(qml, {}, QSize(900, 900));
        QVERIFY(page);
        QQuickWindow *const window = harness->window();
        frame(*harness);
        // One shadow and one symbol.
        QCOMPARE(SharedTextures::count(window), 2);

        // The first card's symbol in another colour: one texture more.
        page->setProperty("symbolColour", QColor(Qt::red));
        frame(*harness);
        QCOMPARE(SharedTextures::count(window), 3);
        // And back: the red one goes with the node that drew it.
        page->setProperty("symbolColour", QColor(Qt::black));
        frame(*harness);
        QCOMPARE(SharedTextures::count(window), 2);

        page->setProperty("cards", 0);
        frame(*harness);
        QCOMPARE(SharedTextures::count(window), 0);

        page->setProperty("cards", 3);
        frame(*harness);
        QCOMPARE(SharedTextures::count(window), 2);
        harness.reset();
        QCOMPARE(SharedTextures::count(window), 0);
    }
};

QTEST_MAIN(DrawingTest)
#include "tst_drawing.moc"
