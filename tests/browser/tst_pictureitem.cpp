// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A tone's picture as the scene graph draws it: covering its item, centred,
// in rounded corners, from one texture that every item showing it shares.
#include "PictureItem.h"
#include "SharedTextures.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QPainter>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

// A picture of three upright bands, red, green and blue, 300 x 100.
QImage bands()
{
    QImage picture(300, 100, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 100, 100, Qt::red);
    painter.fillRect(100, 0, 100, 100, Qt::green);
    painter.fillRect(200, 0, 100, 100, Qt::blue);
    return picture;
}

bool near(QColor shown, QColor expected)
{
    return std::abs(shown.red() - expected.red()) <= 8 && std::abs(shown.green() - expected.green()) <= 8
        && std::abs(shown.blue() - expected.blue()) <= 8;
}

} // namespace

class PictureItemTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ViewHarness::failOnWarnings(); }

    // Each corner piece keeps the picture inside the quarter circle and
    // nothing outside it.
    void aCornerPieceIsCutToTheCurve_data()
    {
        QTest::addColumn<Qt::Corner>("corner");
        QTest::addColumn<QPoint>("outside");
        QTest::addColumn<QPoint>("inside");
        QTest::newRow("top left") << Qt::TopLeftCorner << QPoint(0, 0) << QPoint(11, 11);
        QTest::newRow("top right") << Qt::TopRightCorner << QPoint(11, 0) << QPoint(0, 11);
        QTest::newRow("bottom left") << Qt::BottomLeftCorner << QPoint(0, 11) << QPoint(11, 0);
        QTest::newRow("bottom right") << Qt::BottomRightCorner << QPoint(11, 11) << QPoint(0, 0);
    }

    void aCornerPieceIsCutToTheCurve()
    {
        QFETCH(Qt::Corner, corner);
        QFETCH(QPoint, outside);
        QFETCH(QPoint, inside);
        // The green band's middle, shown 12 pixels square.
        const QImage piece = PictureItem::roundedCorner(bands(), QRectF(140, 40, 20, 20), 12, corner);
        QCOMPARE(piece.size(), QSize(12, 12));
        QCOMPARE(piece.pixelColor(outside).alpha(), 0);
        QCOMPARE(piece.pixelColor(inside), QColor(Qt::green));
    }

    // The picture covers the item keeping its proportions, centred (the
    // bands' outer parts cut off), inside rounded corners.
    void aPictureCoversItsItemInRoundedCorners()
    {
        ViewFixture fixture;
        ViewHarness harness(fixture.environment, u"browser"_s);
        const QByteArray qml = QByteArrayLiteral(R"(
            import QtQuick
            import Ampwright.Browser
            Rectangle {
                property var environment
                property alias picture: picture.image
                color: "white"
                PictureItem { id: picture; width: 120; height: 80; radius: 12 }
            })");
        QQuickItem *host = harness.showSource(qml, {}, QSize(120, 80), 0);
        QVERIFY(host);
        host->setProperty("picture", bands());
        const QImage drawn = harness.window()->grabWindow();

        // 150 x 100 of the middle shown at 0.8: the red band's last 25
        // pixels, all of the green one, the blue one's first 25.
        const QList<std::pair<QPoint, QColor>> expected {
            { { 10, 40 }, Qt::red },
            { { 1, 40 }, Qt::red },
            { { 60, 40 }, Qt::green },
            { { 60, 1 }, Qt::green },
            { { 60, 78 }, Qt::green },
            { { 110, 40 }, Qt::blue },
            { { 118, 40 }, Qt::blue },
            // Outside the rounded corners.
            { { 0, 0 }, Qt::white },
            { { 119, 0 }, Qt::white },
            { { 0, 79 }, Qt::white },
            { { 119, 79 }, Qt::white },
            // Inside them.
            { { 8, 8 }, Qt::red },
            { { 111, 71 }, Qt::blue },
        };
        for (const auto &[at, colour] : expected) {
            QVERIFY2(near(drawn.pixelColor(at), colour),
                qPrintable(u"at %1,%2: %3 instead of %4"_s.arg(at.x()).arg(at.y()).arg(
                    drawn.pixelColor(at).name(), QColor(colour).name())));
        }
    }

    // Wherever the picture lies, between pixels too, its pieces meet without
    // a seam: a picture of one colour shows as that colour throughout.
    void aPictureHasNoSeams_data()
    {
        QTest::addColumn<QRectF>("place");
        QTest::newRow("whole pixels") << QRectF(10, 10, 120, 80);
        QTest::newRow("half pixels") << QRectF(10.5, 10.5, 120.5, 80.5);
        QTest::newRow("quarter pixels") << QRectF(10.25, 10.75, 119.75, 81.25);
    }

    void aPictureHasNoSeams()
    {
        QFETCH(QRectF, place);
        ViewFixture fixture;
        ViewHarness harness(fixture.environment, u"browser"_s);
        QImage green(300, 100, QImage::Format_RGB32);
        green.fill(Qt::green);
        const QByteArray qml = QStringLiteral(R"(
            import QtQuick
            import Ampwright.Browser
            Rectangle {
                property var environment
                property alias picture: picture.image
                color: "white"
                PictureItem { id: picture; x: %1; y: %2; width: %3; height: %4; radius: 12 }
            })")
                                   .arg(place.x())
                                   .arg(place.y())
                                   .arg(place.width())
                                   .arg(place.height())
                                   .toUtf8();
        QVERIFY(harness.showSource(qml, { { u"picture"_s, green } }, QSize(160, 120), 0));
        const QImage drawn = harness.window()->grabWindow();
        // Inside, a pixel clear of the edges and of the corners' curves.
        const QRect inside = place.toAlignedRect().adjusted(1, 1, -1, -1);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const bool inCorner = (x < inside.left() + 12 || x > inside.right() - 12)
                    && (y < inside.top() + 12 || y > inside.bottom() - 12);
                if (!inCorner && !near(drawn.pixelColor(x, y), Qt::green))
                    QFAIL(qPrintable(u"at %1,%2: %3"_s.arg(x).arg(y).arg(drawn.pixelColor(x, y).name())));
            }
        }
    }

    // Items showing one picture at one size draw from the same textures; the
    // last to go takes them along.
    void itemsShowingOnePictureShareIt()
    {
        ViewFixture fixture;
        ViewHarness harness(fixture.environment, u"browser"_s);
        const QByteArray qml = QByteArrayLiteral(R"(
            import QtQuick
            import Ampwright.Browser
            Column {
                property var environment
                property var picture
                property int shown: 1
                Repeater {
                    model: shown
                    PictureItem { width: 120; height: 80; radius: 12; image: picture }
                }
            })");
        QQuickItem *host = harness.showSource(qml, { { u"picture"_s, bands() } }, QSize(200, 600));
        QVERIFY(host);
        QQuickWindow *const window = harness.window();
        window->grabWindow();
        const int one = SharedTextures::count(window);
        QVERIFY(one > 0);

        host->setProperty("shown", 5);
        window->grabWindow();
        QCOMPARE(SharedTextures::count(window), one);

        host->setProperty("shown", 0);
        window->grabWindow();
        QCOMPARE(SharedTextures::count(window), 0);
    }
};

QTEST_MAIN(PictureItemTest)
#include "tst_pictureitem.moc"
