// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The saved tone's drawer and card: what they show of the record, the
// drawer's buttons while an amp is connected, its effect names, dates and
// sends, and both following the record as it changes or goes.
#include "ColorAtAlpha.h"
#include "EffectInfo.h"
#include "LogCapture.h"
#include "SelectedTabKey.h"
#include "ToneBrowserFixture.h"
#include "TonesView.h"
#include "UserToneCard.h"
#include "UserToneDetailDrawer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Exercises the saved-tone drawer and card through a ToneBrowserFixture that saves records, finds
// and connects an amp, and keeps recent tones. Each view is given a record id as text, or a whole
// record, and then start with the fixture's environment; afterwards it follows the store, so
// updates and removals through f.userTones show without another call. The static helpers
// activeEffectNames and abbreviatedDate are checked on their own and then as the source of the
// drawer's properties. uuidText renders an id without braces, the form setToneId takes and toneId
// returns.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Builds a chain entry with only its id and active flag set; every other field keeps its default.
ZozavTonePayload::Effect effect(const QString &dspId, bool active)
{
    ZozavTonePayload::Effect e;
    e.dspId = dspId;
    e.active = active;
    return e;
}
} // namespace

class TestUserToneDrawer : public QObject
{
    Q_OBJECT

private slots:
    void activeEffectNames_data();
    void activeEffectNames();
    void abbreviatedDate_data();
    void abbreviatedDate();
    void showsTheRecord();
    void buttonsOnlyWhileConnected();
    void editOnAmpSendsThenSelectsTheAmpTab();
    void undecodablePayloadShowsTheRestAndSendsNothing();
    void aSendThatDoesNotStartSaysWhy();
    void deletingTheRecordClosesTheDrawer();
    void theScreenClosesTheDrawerOfADeletedRecord();
    void cardCategory_data();
    void cardCategory();
    void cardButtonsAndColours_data();
    void cardButtonsAndColours();
    void cardFollowsTheRecord();
    void namesThatReorderTextShowIsolated();
};

void TestUserToneDrawer::activeEffectNames_data()
{
    QTest::addColumn<QList<ZozavTonePayload::Effect>>("chain");
    QTest::addColumn<QStringList>("names");
    // Inactive effects give no name, so an all-inactive chain yields the same empty list as no
    // chain.
    QTest::newRow("none active") << QList { effect(u"bias.noisegate"_s, false), effect(u"Twin"_s, false) }
                                 << QStringList();
    // Names keep the chain's order; a known id shows its EffectInfo name and an unknown id shows
    // as the id itself.
    QTest::newRow("first and third, one unknown") << QList {
        effect(u"bias.noisegate"_s, true), effect(u"Twin"_s, false), effect(u"no.such.fx"_s, true)
    } << QStringList { EffectInfo::lookup(u"bias.noisegate"_s)->name, u"no.such.fx"_s };
    QTest::newRow("empty chain") << QList<ZozavTonePayload::Effect>() << QStringList();
}

void TestUserToneDrawer::activeEffectNames()
{
    QFETCH(QList<ZozavTonePayload::Effect>, chain);
    QFETCH(QStringList, names);
    ZozavTonePayload payload;
    payload.sigpath = chain;
    QCOMPARE(UserToneDetailDrawer::activeEffectNames(payload), names);
}

void TestUserToneDrawer::abbreviatedDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // One date in three locales: the month is abbreviated, and day, month and year follow the
    // locale's order.
    QTest::newRow("en_US") << u"en_US"_s << u"Dec 5, 2026"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << u"5. Dez. 2026"_s;
    QTest::newRow("en_GB") << u"en_GB"_s << u"5 Dec 2026"_s;
}

void TestUserToneDrawer::abbreviatedDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(UserToneDetailDrawer::abbreviatedDate(QDate(2026, 12, 5), QLocale(locale)), text);
}

void TestUserToneDrawer::showsTheRecord()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(lead.id));
    drawer.start(f.environment);
    QVERIFY(drawer.exists());
    QCOMPARE(drawer.name(), u"Lead"_s);
    // The fixture's saveTone yields a Clean record here, so label, symbol, colour and category
    // picture all come from Clean.
    QCOMPARE(drawer.categoryLabel(), u"Clean"_s);
    QCOMPARE(drawer.categorySymbol(), u"waveform"_s);
    QCOMPARE(drawer.categoryColor(), f.environment.theme().gainCategoryColor(AmpGainCategory::Clean));
    QCOMPARE(drawer.image().value<ToneImage>(), ToneImage::category(AmpGainCategory::Clean));
    // The drawer's list is exactly what the static helper returns for the record's decoded
    // payload.
    QCOMPARE(drawer.effectNames(), UserToneDetailDrawer::activeEffectNames(*lead.payload()));
    QVERIFY(drawer.showsEffects());
    QCOMPARE(drawer.createdText(), UserToneDetailDrawer::abbreviatedDate(lead.createdAt.date()));
    // Only the date is shown; a colon would mean a time of day slipped into the text.
    QVERIFY(!drawer.createdText().contains(u':'));
}

void TestUserToneDrawer::buttonsOnlyWhileConnected()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(lead.id));
    drawer.start(f.environment);
    // The spy is made after start, so it sees only changes caused by the amp below.
    QSignalSpy shown(&drawer, &UserToneDetailDrawer::showsActionsChanged);
    QVERIFY(!drawer.showsActions());
    f.central->addAmp(QLatin1String(ToneBrowserFixture::ampId), u"Zozav 2"_s);
    f.manager->startScanning();
    f.run();
    QVERIFY(!drawer.showsActions()); // scanning
    // Only the connection shows the buttons, and it is the one change the spy records.
    QVERIFY(f.connectTo(QLatin1String(ToneBrowserFixture::ampId)));
    QVERIFY(drawer.showsActions());
    QCOMPARE(shown.count(), 1);
    f.manager->disconnect();
    f.run();
    // Disconnecting hides them again.
    QVERIFY(!drawer.showsActions());
}

void TestUserToneDrawer::editOnAmpSendsThenSelectsTheAmpTab()
{
    ToneBrowserFixture f;
    QVERIFY(f.connectAmp());
    const UserTone lead = f.saveTone(u"Lead"_s);
    SelectedTabKey tab(AppTab::Tones);
    f.environment.setSelectedTab(&tab);
    UserToneDetailDrawer drawer;
    // Here the drawer gets the whole record, and toneId is derived from it.
    drawer.setUserTone(QVariant::fromValue(lead));
    drawer.start(f.environment);
    QCOMPARE(drawer.toneId(), uuidText(lead.id));
    // editOnAmp sends the tone, switches the selected tab to Amp, marks the amp's current tone
    // with this record's id and puts it first in recent tones as local- plus the upper-case id.
    QVERIFY(drawer.editOnAmp());
    QCOMPARE(tab.tab(), AppTab::Amp);
    QCOMPARE(f.manager->currentTone()->userToneId, std::optional(lead.id));
    QCOMPARE(f.recentTones.items().constFirst().id, u"local-"_s + uuidText(lead.id).toUpper());
    f.run(2.0);
    tab.setTab(AppTab::Tones);
    // A plain send also succeeds but leaves the tab on Tones.
    QVERIFY(drawer.send());
    QCOMPARE(tab.tab(), AppTab::Tones);
    QVERIFY(drawer.exists()); // the drawer stays open
}

void TestUserToneDrawer::undecodablePayloadShowsTheRestAndSendsNothing()
{
    ToneBrowserFixture f;
    QVERIFY(f.connectAmp());
    const UserTone broken = f.saveUndecodableTone(u"Broken"_s);
    SelectedTabKey tab(AppTab::Tones);
    f.environment.setSelectedTab(&tab);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(broken.id));
    drawer.start(f.environment);
    QCOMPARE(drawer.name(), u"Broken"_s);
    QVERIFY(!drawer.showsEffects());
    // The amp is connected, so the buttons still show for a record whose payload cannot be
    // decoded.
    QVERIFY(drawer.showsActions());
    const std::optional<ToneReference> before = f.manager->currentTone();
    // Warnings are captured from here on, so only those of the two calls below are compared.
    const LogCapture log;
    // Neither call succeeds, and neither changes the tab, the amp's current tone or the recent
    // list.
    QVERIFY(!drawer.send());
    QVERIFY(!drawer.editOnAmp());
    QCOMPARE(tab.tab(), AppTab::Tones);
    QCOMPARE(f.manager->currentTone(), before);
    QVERIFY(f.recentTones.items().isEmpty());
    // Both drops are logged with the record they left out.
    const QString dropped
        = u"The saved tone \"Broken\" (%1) does not read as a tone; not sent"_s.arg(uuidText(broken.id));
    QCOMPARE(log.texts(QtWarningMsg, u"ampwright.browser"_s), (QStringList { dropped, dropped }));
}

void TestUserToneDrawer::aSendThatDoesNotStartSaysWhy()
{
    ToneBrowserFixture f;
    QVERIFY(f.connectAmp());
    const UserTone broken = f.saveUndecodableTone(u"Broken"_s);
    const UserTone lead = f.saveTone(u"Lead"_s);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(broken.id));
    drawer.start(f.environment);
    QSignalSpy changed(&drawer, &UserToneDetailDrawer::sendErrorChanged);
    // No message before any send.
    QVERIFY(drawer.sendError().isEmpty());
    QVERIFY(!drawer.send());
    QCOMPARE(
        drawer.sendError(), u"The saved tone \u201cBroken\u201d does not read as a tone and was not sent."_s);
    // Another tone in the drawer starts without it, and sends.
    drawer.setToneId(uuidText(lead.id));
    QVERIFY(drawer.sendError().isEmpty());
    QVERIFY(drawer.send());
    QVERIFY(drawer.sendError().isEmpty());
    // Two emissions: the message set by the failed send and cleared by the switch; the successful
    // send emits none.
    QCOMPARE(changed.count(), 2);
}

void TestUserToneDrawer::deletingTheRecordClosesTheDrawer()
{
    ToneBrowserFixture f;
    QVERIFY(f.connectAmp());
    const UserTone lead = f.saveTone(u"Lead"_s);
    const UserTone other = f.saveTone(u"Other"_s);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(lead.id));
    drawer.start(f.environment);
    QSignalSpy removed(&drawer, &UserToneDetailDrawer::removed);
    // A rename shows at once; another record's deletion changes nothing.
    UserTone renamed = lead;
    renamed.name = u"Lead II"_s;
    // The rename goes only through the store; the drawer is not told directly.
    QVERIFY(f.userTones->update(renamed));
    QCOMPARE(drawer.name(), u"Lead II"_s);
    QVERIFY(f.userTones->remove(other.id));
    QCOMPARE(removed.count(), 0);
    QVERIFY(f.userTones->remove(lead.id));
    QCOMPARE(removed.count(), 1);
    // Once its record is gone the drawer reports it missing and refuses to send.
    QVERIFY(!drawer.exists());
    QVERIFY(!drawer.send());
    // Running the fixture after the refused send still leaves recent tones empty, so the refusal
    // left no entry behind.
    f.run(1.0);
    QVERIFY(f.recentTones.items().isEmpty());
}

void TestUserToneDrawer::theScreenClosesTheDrawerOfADeletedRecord()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    const UserTone other = f.saveTone(u"Other"_s);
    TonesView screen;
    screen.start(f.environment);
    // showUserToneInfo opens the drawer on this record.
    screen.showUserToneInfo(lead);
    QVERIFY(screen.showsUserToneDrawer());
    // Edits keep it open with the record as it is now.
    UserTone renamed = lead;
    renamed.name = u"Lead II"_s;
    QVERIFY(f.userTones->update(renamed));
    QVERIFY(f.userTones->remove(other.id));
    QVERIFY(screen.showsUserToneDrawer());
    QCOMPARE(screen.selectedUserTone()->name, u"Lead II"_s);
    QSignalSpy closed(&screen, &TonesView::selectedUserToneChanged);
    QVERIFY(f.userTones->remove(lead.id));
    QVERIFY(!screen.showsUserToneDrawer());
    // Removing the shown record closes the drawer with exactly one selection change.
    QCOMPARE(closed.count(), 1);
    QVERIFY(f.settle());
}

void TestUserToneDrawer::cardCategory_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("label");
    QTest::newRow("clean") << u"clean"_s << u"waveform"_s << u"Clean"_s;
    QTest::newRow("crunch") << u"crunch"_s << u"guitars"_s << u"Crunch"_s;
    QTest::newRow("highGain") << u"highGain"_s << u"bolt.fill"_s << u"High Gain"_s;
    QTest::newRow("acoustic") << u"acoustic"_s << u"guitars.fill"_s << u"Acoustic"_s;
    QTest::newRow("bass") << u"bass"_s << u"speaker.wave.3.fill"_s << u"Bass"_s;
    // An unknown raw category reads as Clean in both views: waveform and Clean.
    QTest::newRow("unknown") << u"metal"_s << u"waveform"_s << u"Clean"_s;
}

// The card and the drawer show a category alike, unknown ones as clean.
void TestUserToneDrawer::cardCategory()
{
    QFETCH(QString, raw);
    QFETCH(QString, symbol);
    QFETCH(QString, label);
    ToneBrowserFixture f;
    UserTone tone = f.saveTone(u"Tone"_s);
    // The raw text goes straight into the record, so values outside the known set can be stored
    // and shown.
    tone.ampCategory = raw;
    QVERIFY(f.userTones->update(tone));
    UserToneCard card;
    card.setToneId(uuidText(tone.id));
    card.start(f.environment);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(tone.id));
    drawer.start(f.environment);
    QCOMPARE(card.categorySymbol(), symbol);
    QCOMPARE(card.categoryLabel(), label);
    QCOMPARE(drawer.categorySymbol(), symbol);
    QCOMPARE(drawer.categoryLabel(), label);
    // The card's picture is a category picture whose symbol matches the category shown in the
    // label.
    QCOMPARE(card.image().value<ToneImage>().gainCategory().systemImage(), symbol);
    QCOMPARE(card.image().value<ToneImage>().kind(), ToneImage::Kind::Category);
}

void TestUserToneDrawer::cardButtonsAndColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<double>("heartOpacity"); // of the secondary colour; 0 for red
    // heartOpacity scales the 0.6 secondary alpha: light 0.35 gives 0.21 of primary, dark 0.55
    // gives 0.33.
    QTest::newRow("light") << false << false << 0.35;
    QTest::newRow("dark") << true << false << 0.55;
    QTest::newRow("light, favourite") << false << true << 0.0;
    QTest::newRow("dark, favourite") << true << true << 0.0;
}

void TestUserToneDrawer::cardButtonsAndColours()
{
    QFETCH(bool, dark);
    QFETCH(bool, favorite);
    QFETCH(double, heartOpacity);
    ToneBrowserFixture f;
    f.environment.theme().setColorScheme(dark ? ColorScheme::Dark : ColorScheme::Light);
    const UserTone tone = f.saveTone(u"Tone"_s, favorite);
    UserToneCard card;
    card.setToneId(uuidText(tone.id));
    card.start(f.environment);
    const Theme &theme = f.environment.theme();
    // A favourite shows the filled heart in the destructive colour; any other tone shows the
    // outline heart.
    QCOMPARE(card.heartSymbol(), favorite ? u"heart.fill"_s : u"heart"_s);
    // The secondary text colour is the primary at 60 %.
    QCOMPARE(
        card.heartColor(), favorite ? theme.destructive() : atAlpha(theme.primary(), 0.6 * heartOpacity));
    // The info disc is white at 0.16 in the dark scheme and primary at 0.12 in the light.
    QCOMPARE(card.infoDiscColor(), dark ? atAlpha(Qt::white, 0.16) : atAlpha(theme.primary(), 0.12));
    // The info button: only when the grid offers it, and only under the pointer.
    QVERIFY(!card.showsInfoButton());
    card.setHovered(true);
    QVERIFY(!card.showsInfoButton());
    card.setHasInfo(true);
    QVERIFY(card.showsInfoButton());
    card.setHovered(false);
    QVERIFY(!card.showsInfoButton());
    card.setBadgeHovered(true);
    // showsTooltip is read by property name after the badge is hovered.
    QVERIFY(card.property("showsTooltip").toBool());
}

void TestUserToneDrawer::cardFollowsTheRecord()
{
    ToneBrowserFixture f;
    const UserTone tone = f.saveTone(u"Tone"_s);
    UserToneCard card;
    card.setToneId(uuidText(tone.id));
    card.start(f.environment);
    // The spy is made after start, so only the edits below are counted.
    QSignalSpy changed(&card, &UserToneCard::toneChanged);
    UserTone edited = tone;
    edited.isFavorited = true;
    edited.name = u"Tone, edited"_s;
    QVERIFY(f.userTones->update(edited));
    // Two fields changed in one update give a single toneChanged.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(card.name(), u"Tone, edited"_s);
    QVERIFY(card.isFavorited());
    f.saveTone(u"Another"_s); // another record: no change here
    QCOMPARE(changed.count(), 1);
    QVERIFY(f.userTones->remove(tone.id));
    // After removal the card reports its record gone.
    QVERIFY(!card.exists());
}

// A saved name holding a directional override (as a tone saved from
// ToneShare may) shows between U+2068 and U+2069, in the card, the drawer and
// the drawer's message alike; the record keeps it.
void TestUserToneDrawer::namesThatReorderTextShowIsolated()
{
    ToneBrowserFixture f;
    QVERIFY(f.connectAmp());
    // Both names carry a directional control: U+202E inside the good one, U+202B at the start of
    // the undecodable one.
    const UserTone lead = f.saveTone(u"Lead \u202Eevil"_s);
    const UserTone broken = f.saveUndecodableTone(u"\u202BBroken"_s);
    UserToneCard card;
    card.setToneId(uuidText(lead.id));
    card.start(f.environment);
    // The wrapped text is the saved name unchanged between the two marks, the override left where
    // it was.
    QCOMPARE(card.name(), u"\u2068Lead \u202Eevil\u2069"_s);
    UserToneDetailDrawer drawer;
    drawer.setToneId(uuidText(lead.id));
    drawer.start(f.environment);
    QCOMPARE(drawer.name(), u"\u2068Lead \u202Eevil\u2069"_s);
    QCOMPARE(f.userTones->tone(lead.id)->name, u"Lead \u202Eevil"_s);

    UserToneDetailDrawer brokenDrawer;
    brokenDrawer.setToneId(uuidText(broken.id));
    brokenDrawer.start(f.environment);
    // The warning of the refused send is captured rather than left to the test output.
    const LogCapture log;
    QVERIFY(!brokenDrawer.send());
    // The curly quotes sit outside the isolate marks, and the isolated name keeps its U+202B.
    QCOMPARE(brokenDrawer.sendError(),
        u"The saved tone \u201c\u2068\u202BBroken\u2069\u201d does not read as a tone and was not sent."_s);
}

QTEST_MAIN(TestUserToneDrawer)
#include "tst_usertonedrawer.moc"
