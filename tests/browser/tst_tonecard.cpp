// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cloud tone card and its shell: what the card shows for its inputs,
// when its buttons and tooltip show and report, and the shell's colours by
// selection and appearance.
#include "ColorAtAlpha.h"
#include "SystemColor.h"
#include "ToneBrowserFixture.h"
#include "ToneCard.h"
#include "ToneCardContainer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Each slot builds its own ViewFixture, so no theme, settings or card state carries from one test
// to the next; each slot with a _data partner runs once for every row that partner adds.
class TestToneCard : public QObject
{
    Q_OBJECT

private slots:
    void artwork_data();
    void artwork();
    void heart_data();
    void heart();
    void infoButtonAndTooltip();
    void buttonsReportOnlyWhenGiven();
    void textsOfTheTone();
    void namesThatReorderTextShowIsolated();
    void shellColours_data();
    void shellColours();
    void shellArtworkHeight();
};

namespace {

// Builds the same record on each call, so two calls with equal arguments give records equal in id,
// name, likes and creator. textsOfTheTone relies on this to show that a repeated record emits no
// change, and passes an empty creator to hide the creator name.
CloudTone tone(bool liked = false, const QString &creator = u"Ada Strings"_s)
{
    CloudTone t;
    t.id = u"t1"_s;
    t.name = u"Glassy Clean"_s;
    t.userLiked = liked;
    t.creator.userprofile.fullName = creator;
    t.imageUrl = u"https://cdn.example.com/t1.png"_s;
    return t;
}

// A small picture of one colour; its pixels are never checked, only whether the card shows it.
QImage picture()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

void TestToneCard::artwork_data()
{
    // The picture shows only when one is set and category icons are not preferred; every other row
    // shows the thumbnail instead, and all four rows expect the same tone image.
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<bool>("preferCategoryIcons");
    QTest::addColumn<bool>("showsPicture");
    QTest::newRow("picture") << true << false << true;
    QTest::newRow("no picture: thumbnail") << false << false << false;
    QTest::newRow("icons preferred over a picture") << true << true << false;
    QTest::newRow("icons preferred, no picture") << false << true << false;
}

void TestToneCard::artwork()
{
    QFETCH(bool, withImage);
    QFETCH(bool, preferCategoryIcons);
    QFETCH(bool, showsPicture);
    ViewFixture f;
    f.userSettings.setPreferCategoryIcons(preferCategoryIcons);
    ToneCard card;
    card.setTone(tone());
    if (withImage)
        card.setImage(picture());
    // The picture and the preference are both in place before start, so the first state read back
    // already reflects them.
    card.start(f.environment);
    QCOMPARE(card.showsPicture(), showsPicture);
    // Without the picture the thumbnail shows the tone's own image.
    QCOMPARE(card.toneImage().value<ToneImage>(), tone().toneImage());
}

void TestToneCard::heart_data()
{
    // A liked heart is filled and takes the theme's liked colour in both schemes, so the dimming
    // column does not matter for it. An unliked outline is the secondary colour dimmed further:
    // 0.6 × 0.35 = 0.21 alpha in light, and 0.6 × 0.55 = 0.33 in dark.
    QTest::addColumn<bool>("liked");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("dimming");
    QTest::newRow("liked, light") << true << ColorScheme::Light << u"heart.fill"_s << 1.0;
    QTest::newRow("liked, dark") << true << ColorScheme::Dark << u"heart.fill"_s << 1.0;
    QTest::newRow("not liked, light") << false << ColorScheme::Light << u"heart"_s << 0.35;
    QTest::newRow("not liked, dark") << false << ColorScheme::Dark << u"heart"_s << 0.55;
}

void TestToneCard::heart()
{
    QFETCH(bool, liked);
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, symbol);
    QFETCH(double, dimming);
    ViewFixture f;
    f.environment.theme().setColorScheme(scheme);
    ToneCard card;
    card.setTone(tone(liked));
    card.start(f.environment);
    QCOMPARE(card.heartSymbol(), symbol);
    const Theme &theme = f.environment.theme();
    // The secondary text colour is the primary at 60 %.
    QCOMPARE(card.heartColor(), liked ? theme.liked() : atAlpha(theme.primary(), 0.6 * dimming));
}

void TestToneCard::infoButtonAndTooltip()
{
    ViewFixture f;
    ToneCard card;
    card.setTone(tone());
    card.setHasInfoAction(true);
    card.start(f.environment);
    // The spy is made after start, so it counts only the taps below.
    QSignalSpy info(&card, &ToneCard::infoTapped);
    // Hidden until the pointer is over the card; a hidden button takes no click.
    QVERIFY(!card.showsInfoButton());
    card.tapInfo();
    QCOMPARE(info.count(), 0);
    card.setHovered(true);
    QVERIFY(card.showsInfoButton());
    QVERIFY(!card.showsTooltip());
    card.tapInfo();
    QCOMPARE(info.count(), 1);
    // Over the badge: the tooltip, and the button still (the badge is in the card).
    card.setBadgeHovered(true);
    QVERIFY(card.showsTooltip());
    QVERIFY(card.showsInfoButton());
    card.setBadgeHovered(false);
    card.setHovered(false);
    QVERIFY(!card.showsTooltip());
    QVERIFY(!card.showsInfoButton());
}

void TestToneCard::buttonsReportOnlyWhenGiven()
{
    // The info action is never enabled here, so the info button stays hidden even under the
    // pointer. Neither tap reports until its action is given, and enabling the like action later
    // takes effect on the next tap.
    ViewFixture f;
    ToneCard card;
    card.setTone(tone());
    card.start(f.environment);
    QSignalSpy info(&card, &ToneCard::infoTapped);
    QSignalSpy like(&card, &ToneCard::likeTapped);
    card.setHovered(true);
    QVERIFY(!card.showsInfoButton());
    card.tapInfo();
    card.tapLike();
    QCOMPARE(info.count(), 0);
    QCOMPARE(like.count(), 0);
    card.setHasLikeAction(true);
    card.tapLike();
    QCOMPARE(like.count(), 1);
}

void TestToneCard::textsOfTheTone()
{
    ViewFixture f;
    ToneCard card;
    // An empty creator leaves the card with no creator name to show.
    card.setTone(tone(false, QString()));
    card.start(f.environment);
    QCOMPARE(card.name(), u"Glassy Clean"_s);
    QVERIFY(!card.showsCreatorName());
    QSignalSpy changed(&card, &ToneCard::toneChanged);
    // A like reaches the card as a new record of the same tone.
    card.setTone(tone(true, QString()));
    QCOMPARE(changed.count(), 1);
    QVERIFY(card.isLiked());
    // The same id and like state again emits no toneChanged. The renamed record below is still
    // taken, since its name replaces the shown one, but the test does not count its signal.
    card.setTone(tone(true, QString()));
    QCOMPARE(changed.count(), 1);
    // A record equal by id and likes but with another name still shows.
    CloudTone renamed = tone(true, QString());
    renamed.name = u"Glassier"_s;
    card.setTone(renamed);
    QCOMPARE(card.name(), u"Glassier"_s);
}

// The card shows a name holding a directional override between U+2068 and
// U+2069, so it cannot reorder what is shown around it; the record keeps it.
void TestToneCard::namesThatReorderTextShowIsolated()
{
    ViewFixture f;
    ToneCard card;
    // The creator starts with U+202B, an embedding rather than an override, yet it is isolated
    // too: both texts come back wrapped, while tone() returns them unchanged.
    CloudTone overriding = tone(false, u"\u202BAda"_s);
    overriding.name = u"Lead \u202Eevil"_s;
    card.setTone(overriding);
    card.start(f.environment);
    QCOMPARE(card.name(), u"\u2068Lead \u202Eevil\u2069"_s);
    QCOMPARE(card.creatorName(), u"\u2068\u202BAda\u2069"_s);
    QCOMPARE(card.tone().name, u"Lead \u202Eevil"_s);
    QCOMPARE(card.tone().creator.userprofile.fullName, u"\u202BAda"_s);
}

void TestToneCard::shellColours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<qreal>("borderWidth");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("glow");
    QTest::addColumn<QColor>("shadow");
    // Selected rows take the scheme's system blue for a 2-pixel border: full in light, and at 0.95
    // alpha in dark. The glow behind it is at 0.16 or 0.28. Plain rows have a half-pixel border
    // and a transparent glow. The shadow depends only on the scheme.
    const QColor blueLight = systemColor(SystemColor::Blue, ColorScheme::Light);
    const QColor blueDark = systemColor(SystemColor::Blue, ColorScheme::Dark);
    // A Theme built with no parent in the light scheme supplies the primary the light rows expect,
    // so the fixture's theme, once set to light, must give the same primary.
    const Theme light(nullptr, ColorScheme::Light);
    QTest::newRow("plain, light") << false << ColorScheme::Light << qreal(0.5)
                                  << atAlpha(light.primary(), 0.08) << QColor(Qt::transparent)
                                  << atAlpha(light.primary(), 0.12);
    QTest::newRow("plain, dark") << false << ColorScheme::Dark << qreal(0.5) << atAlpha(Qt::white, 0.1)
                                 << QColor(Qt::transparent) << atAlpha(Qt::black, 0.45);
    QTest::newRow("selected, light") << true << ColorScheme::Light << qreal(2) << blueLight
                                     << atAlpha(blueLight, 0.16) << atAlpha(light.primary(), 0.12);
    QTest::newRow("selected, dark") << true << ColorScheme::Dark << qreal(2) << atAlpha(blueDark, 0.95)
                                    << atAlpha(blueDark, 0.28) << atAlpha(Qt::black, 0.45);
}

void TestToneCard::shellColours()
{
    QFETCH(bool, selected);
    QFETCH(ColorScheme, scheme);
    QFETCH(qreal, borderWidth);
    QFETCH(QColor, border);
    QFETCH(QColor, glow);
    QFETCH(QColor, shadow);
    ViewFixture f;
    f.environment.theme().setColorScheme(scheme);
    ToneCardContainer shell;
    shell.setSelected(selected);
    shell.start(f.environment);
    QCOMPARE(shell.borderWidth(), borderWidth);
    QCOMPARE(shell.borderColor(), border);
    QCOMPARE(shell.glowColor(), glow);
    QCOMPARE(shell.shadowColor(), shadow);
    // The background does not depend on selection: white at 0.06 alpha in dark, and the Window
    // control colour in light.
    QCOMPARE(shell.backgroundColor(),
        scheme == ColorScheme::Dark ? atAlpha(Qt::white, 0.06)
                                    : f.environment.theme().controlColor(u"Window"_s));
    QSignalSpy hovered(&shell, &ToneCardContainer::hoveredChanged);
    // A second setHovered(true) changes nothing, so only one hoveredChanged is counted; a hovered
    // shell scales to 1.02.
    shell.setHovered(true);
    shell.setHovered(true);
    QCOMPARE(hovered.count(), 1);
    QCOMPARE(shell.scale(), 1.02);
}

void TestToneCard::shellArtworkHeight()
{
    // A width of 240 gives 180, while both 160 and 0 give 140, so 140 acts as the lowest height
    // these widths reach.
    QCOMPARE(ToneCardContainer::artworkHeight(240), 180.0);
    QCOMPARE(ToneCardContainer::artworkHeight(160), 140.0);
    QCOMPARE(ToneCardContainer::artworkHeight(0), 140.0);
}

QTEST_MAIN(TestToneCard)
#include "tst_tonecard.moc"
