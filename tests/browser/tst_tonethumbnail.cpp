// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone thumbnail's view-model: what it shows for each kind of picture
// and setting, in which colours.
#include "ColorAtAlpha.h"
#include "ColorPalette.h"
#include "ToneThumbnail.h"
#include "ViewFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Content = ToneThumbnail::Content;

// Checks ToneThumbnail's static content rule against its live properties, and the colours it takes
// from settings and theme. Each test builds a ViewFixture and sets the user setting, gives the
// thumbnail a picture, then calls start with the fixture's environment. content compares the
// static ToneThumbnail::content with showsCategoryTile so the two cannot drift apart.
// Q_DECLARE_METATYPE lets std::optional<ToneImage> be a QTest data column, where an empty optional
// means no picture.
Q_DECLARE_METATYPE(std::optional<ToneImage>)

class TestToneThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void content_data();
    void content();
    void tileColours_data();
    void tileColours();
    void followsTheSettingAtOnce();
};

void TestToneThumbnail::content_data()
{
    QTest::addColumn<std::optional<ToneImage>>("image");
    QTest::addColumn<bool>("preferCategoryIcons");
    QTest::addColumn<bool>("tile");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("url");
    // The web image carries HighGain as its category, which is why the icon-preferring web row
    // expects bolt.fill.
    const auto web = ToneImage::url(u"https://cdn.example.com/t.png"_s, AmpGainCategory::HighGain);
    const auto bass = ToneImage::category(AmpGainCategory::Bass);
    // With no picture there is never a tile, even with icons preferred: the placeholder symbol is
    // guitars and the URL stays empty.
    QTest::newRow("no picture") << std::optional<ToneImage>() << false << false << u"guitars"_s << QString();
    QTest::newRow("no picture, icons preferred")
        << std::optional<ToneImage>() << true << false << u"guitars"_s << QString();
    QTest::newRow("web image") << std::optional(web) << false << false << u"guitars"_s
                               << u"https://cdn.example.com/t.png"_s;
    // Preferring icons turns a web image into a tile of its category and hides its URL.
    QTest::newRow("web image, icons preferred")
        << std::optional(web) << true << true << u"bolt.fill"_s << QString();
    // A category picture is a tile whatever the setting, so both category rows expect the same.
    QTest::newRow("category") << std::optional(bass) << false << true << u"speaker.wave.3.fill"_s
                              << QString();
    QTest::newRow("category, icons preferred")
        << std::optional(bass) << true << true << u"speaker.wave.3.fill"_s << QString();
}

void TestToneThumbnail::content()
{
    QFETCH(std::optional<ToneImage>, image);
    QFETCH(bool, preferCategoryIcons);
    QFETCH(bool, tile);
    QFETCH(QString, symbol);
    QFETCH(QString, url);
    ViewFixture f;
    f.userSettings.setPreferCategoryIcons(preferCategoryIcons);
    ToneThumbnail thumbnail;
    // An empty QVariant is how no picture reaches setImage; otherwise the optional is unwrapped
    // into the variant.
    thumbnail.setImage(image ? QVariant::fromValue(*image) : QVariant());
    // start is called only after the setting and the picture are in place.
    thumbnail.start(f.environment);
    // Tile rows expect CategoryTile from the static rule and every other row CloudImage.
    QCOMPARE(ToneThumbnail::content(image, preferCategoryIcons),
        tile ? Content::CategoryTile : Content::CloudImage);
    QCOMPARE(thumbnail.showsCategoryTile(), tile);
    QCOMPARE(thumbnail.symbol(), symbol);
    QCOMPARE(thumbnail.imageUrl(), url);
    // Without a tile, the web image's placeholder: the symbol in the
    // secondary style on the faintest fill.
    if (!tile) {
        QCOMPARE(thumbnail.symbolColor(), f.environment.theme().secondary());
        QCOMPARE(thumbnail.fillColor(), f.environment.theme().quaternary());
    }
}

void TestToneThumbnail::tileColours_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<int>("expectedPalette");
    QTest::addColumn<double>("fillOpacity");
    // Fill opacities expected: 0.16 in the light scheme, 0.32 in the dark.
    QTest::newRow("default, light") << QString() << ColorScheme::Light << int(ColorPalette::Default) << 0.16;
    QTest::newRow("default, dark") << QString() << ColorScheme::Dark << int(ColorPalette::Default) << 0.32;
    // A palette name that matches nothing falls back to the default palette.
    QTest::newRow("no such theme") << u"Tokyo Night"_s << ColorScheme::Dark << int(ColorPalette::Default)
                                   << 0.32;
    QTest::newRow("everforest, light")
        << u"everforest"_s << ColorScheme::Light << int(ColorPalette::Everforest) << 0.16;
}

void TestToneThumbnail::tileColours()
{
    QFETCH(QString, palette);
    QFETCH(ColorScheme, scheme);
    QFETCH(int, expectedPalette);
    QFETCH(double, fillOpacity);
    ViewFixture f;
    f.userSettings.setColorPalette(palette);
    f.environment.theme().setColorScheme(scheme);
    // Every category with the symbol it shows.
    const QList<std::pair<AmpGainCategory, QString>> symbols = {
        { AmpGainCategory::Clean, u"waveform"_s },
        { AmpGainCategory::Crunch, u"guitars"_s },
        { AmpGainCategory::HighGain, u"bolt.fill"_s },
        { AmpGainCategory::Acoustic, u"guitars.fill"_s },
        { AmpGainCategory::Bass, u"speaker.wave.3.fill"_s },
    };
    // Comparing against allCases makes the test fail when a category is added without a row in
    // this list.
    QCOMPARE(symbols.size(), qsizetype(AmpGainCategory::allCases().size()));
    for (const auto &[category, symbol] : symbols) {
        // A fresh thumbnail for each category, so nothing carries over between iterations.
        ToneThumbnail thumbnail;
        thumbnail.setToneImage(ToneImage::category(category));
        thumbnail.start(f.environment);
        const QColor expected
            = ColorPalette::gainCategoryColor(category, ColorPalette::Value(expectedPalette), scheme);
        QCOMPARE(thumbnail.symbolColor(), expected);
        // The fill is the symbol colour at the row's opacity, e.g. the Default colour at 0.32 in
        // the dark scheme.
        QCOMPARE(thumbnail.fillColor(), atAlpha(expected, fillOpacity));
        QCOMPARE(thumbnail.symbol(), symbol);
    }
}

void TestToneThumbnail::followsTheSettingAtOnce()
{
    ViewFixture f;
    ToneThumbnail thumbnail;
    thumbnail.setToneImage(ToneImage::url(u"https://cdn.example.com/t.png"_s, AmpGainCategory::Acoustic));
    thumbnail.start(f.environment);
    // The spy is made after start, so it counts only the changes the test causes below.
    QSignalSpy changed(&thumbnail, &ToneThumbnail::changed);
    QVERIFY(!thumbnail.showsCategoryTile());
    f.userSettings.setPreferCategoryIcons(true);
    // One toggle of the setting emits exactly one changed and turns the web image into an Acoustic
    // tile.
    QCOMPARE(changed.count(), 1);
    QVERIFY(thumbnail.showsCategoryTile());
    QCOMPARE(thumbnail.symbol(), u"guitars.fill"_s);
    f.userSettings.setPreferCategoryIcons(false);
    // Turning the setting off brings the URL back and is the second emission.
    QCOMPARE(thumbnail.imageUrl(), u"https://cdn.example.com/t.png"_s);
    // The same picture again is no change.
    thumbnail.setToneImage(ToneImage::url(u"https://cdn.example.com/t.png"_s, AmpGainCategory::Acoustic));
    // Still 2: setting the identical picture emitted nothing.
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(TestToneThumbnail)
#include "tst_tonethumbnail.moc"
