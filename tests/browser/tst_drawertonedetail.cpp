// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The drawer of a ToneShare tone against the stand-in, the simulated amp and
// the manual clock: one detail request per tone id, late or mismatched
// records dropped, the play actions (once to the amp, the listing record as
// source, the error until the next tap, the tab only on success), the save
// (its amp identifier, the check mark only once stored), and what the
// content shows of a record; the creator line.
#include "CreatorLabel.h"
#include "DrawerToneDetail.h"
#include "OtherProgramLock.h"
#include "SelectedTabKey.h"
#include "ToneBrowserFixture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Route = ToneShareStandIn::Route;

// Lets the content_data columns tell an absent description or tag list apart from an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// The same identifier is used both to add the simulated amp and to connect to it.
const QString ampId = u"C0:FF:EE:00:00:40"_s;

// The drawer's services with a connected amp (when asked), recording every
// tone the manager sends.
struct DrawerFixture : ToneBrowserFixture
{
    // Every ToneReference the manager reports as sent, in order. Tests count it to prove a tone
    // reached the amp exactly once.
    QList<ToneReference> sent;

    explicit DrawerFixture(bool connected = true)
        : ToneBrowserFixture(30, AccountAtStart::Restoring)
    {
        manager->setOnToneSent([this](const ToneReference &reference) { sent.append(reference); });
        // Passing false leaves the amp out, so a test can add and connect it later or save without
        // any amp.
        if (connected) {
            central->addAmp(ampId, u"Zozav 40"_s, -60);
            amped = connectTo(ampId);
        }
    }

    // The default member initializer runs before the constructor body, so the body's assignment
    // from connectTo is the value tests see. It stays false when no connection was asked for.
    bool amped = false;
};

std::unique_ptr<DrawerToneDetail> openDrawer(ViewEnvironment &environment, const CloudTone &tone)
{
    // The tone is set before start, the order every test here uses. Ownership goes back in a
    // unique_ptr so a test can close the drawer with reset() while replies are still held.
    auto drawer = std::make_unique<DrawerToneDetail>();
    drawer->setTone(tone);
    drawer->start(environment);
    return drawer;
}

} // namespace

class TestDrawerToneDetail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneRequestPerToneId();
    void lateRecordOfThePreviousToneIsDropped();
    void mismatchedRecordIsDropped();
    void failedFetchShowsTheListing();
    void playToneReachesTheAmpOnce();
    void payloadErrorShownUntilTheNextTap();
    void playAndEditSwitchesTabOnlyOnSuccess();
    void unboundTabReadsAmpAndIgnoresWrites();
    void playActionsOnlyWhileConnected();
    void playFinishesAfterTheDrawerCloses();
    void saveStoresTheToneAndShowsTheCheckMark();
    void saveOfAShortChainHasNoAmp();
    void refusedInsertLeavesTheButtonEnabled();
    void failedPayloadSaveCanBeRetried();
    void refusedSaveSaysWhy();
    void content_data();
    void content();
    void effectList_data();
    void effectList();
    void creatorLabel_data();
    void creatorLabel();
    void namesThatReorderTextShowIsolated();
};

void TestDrawerToneDetail::init()
{
    // Payloads are cached for the whole process, by tone id.
    CloudTone::payloadCache().clear();
}

void TestDrawerToneDetail::oneRequestPerToneId()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    // Signing in is needed for a detail request; with no account, only the listing record shows.
    QVERIFY(f.signIn());
    CloudTone listed = f.listedTone(0);
    listed.name = u"As listed"_s;
    auto drawer = openDrawer(f.environment, listed);
    // The listing record shows until the full record is there.
    QCOMPARE(drawer->name(), u"As listed"_s);
    QTRY_VERIFY(drawer->hasDetail());
    // The name now comes from the library's full record, no longer "As listed".
    QCOMPARE(drawer->name(), f.standIn->library().tones().at(0).name);
    QCOMPARE(f.requests(Route::ToneDetail), 1);

    // A like: a new record of the same tone, no new request.
    listed.userLiked = true;
    listed.numLikes += 1;
    // Same tone id with only the like count and liked flag changed. The wait below gives a request
    // time to be counted, and the count must stay at 1.
    drawer->setTone(listed);
    QTest::qWait(50);
    QCOMPARE(f.requests(Route::ToneDetail), 1);
    QVERIFY(drawer->hasDetail());

    // Another tone starts over: its listing record, then its own record.
    const CloudTone other = f.listedTone(1);
    drawer->setTone(other);
    // Checked before the event loop runs: a new id drops the previous detail at once and shows the
    // new tone's listing record.
    QVERIFY(!drawer->hasDetail());
    QCOMPARE(drawer->name(), other.name);
    QTRY_VERIFY(drawer->hasDetail());
    QCOMPARE(f.requests(Route::ToneDetail), 2);
}

void TestDrawerToneDetail::lateRecordOfThePreviousToneIsDropped()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    ToneShareStandIn::Fault slow = ToneShareStandIn::Fault::delayed(5);
    slow.times = 1;
    // Only the first detail request, the one for tone 0, is held; tone 1's request is answered at
    // once.
    f.standIn->setFault(Route::ToneDetail, slow);
    auto drawer = openDrawer(f.environment, f.listedTone(0));
    // Waits until tone 0's request is held, so that it is still in flight when the tone changes.
    QTRY_COMPARE(f.standIn->heldReplies(), 1);
    const CloudTone second = f.listedTone(1);
    drawer->setTone(second);
    QTRY_VERIFY(drawer->hasDetail());
    // The spy starts after tone 1's detail is shown, so it counts only what the late reply for
    // tone 0 causes.
    QSignalSpy display(drawer.get(), &DrawerToneDetail::displayChanged);
    f.clock.advance(5);
    QTRY_COMPARE(f.standIn->heldReplies(), 0);
    QTest::qWait(50);
    QCOMPARE(display.count(), 0);
    QCOMPARE(drawer->displayTone().id, second.id);
    QCOMPARE(drawer->name(), f.standIn->library().tones().at(1).name);
}

void TestDrawerToneDetail::mismatchedRecordIsDropped()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    // The service answers the details of one tone with another tone's record.
    const StandInTone &other = f.standIn->library().tones().at(1);
    // Builds the record of tone 1 and serves it, with status 200, as the detail reply, while the
    // drawer asks for tone 0.
    const QJsonObject json = f.standIn->library().toJson(other, 0, false, true, f.standIn->contentBaseUrl());
    ToneShareStandIn::Fault wrong;
    wrong.status = 200;
    wrong.body = QJsonDocument(json).toJson(QJsonDocument::Compact);
    f.standIn->setFault(Route::ToneDetail, wrong);
    const CloudTone listed = f.listedTone(0);
    // QTest fails the test if this warning is not emitted, so the drawer must both log the
    // mismatch and keep the listing record.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"id is not the one asked for"_s));
    auto drawer = openDrawer(f.environment, listed);
    QTRY_COMPARE(f.requests(Route::ToneDetail), 1);
    QTest::qWait(100);
    QVERIFY(!drawer->hasDetail());
    QCOMPARE(drawer->name(), listed.name);
}

void TestDrawerToneDetail::failedFetchShowsTheListing()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::withStatus(500));
    const CloudTone listed = f.listedTone(0);
    auto drawer = openDrawer(f.environment, listed);
    QTRY_COMPARE(f.requests(Route::ToneDetail), 1);
    QTest::qWait(50);
    QVERIFY(!drawer->hasDetail());
    QCOMPARE(drawer->name(), listed.name);
    // A failed detail fetch for display does not set the send error; hasSendError reports only
    // failures of play.
    QVERIFY(!drawer->hasSendError());
}

void TestDrawerToneDetail::playToneReachesTheAmpOnce()
{
    DrawerFixture f;
    QVERIFY(f.amped);
    QVERIFY(f.signIn());
    // Details take 2 s: the drawer shows the listing record, and the payload
    // (which the listing does not carry) loads that long.
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::delayed(2));
    CloudTone listed = f.listedTone(0);
    listed.name = u"As listed"_s;
    auto drawer = openDrawer(f.environment, listed);
    QVERIFY(drawer->showsPlayActions());
    drawer->play(false);
    QVERIFY(drawer->isSending());
    QCOMPARE(drawer->playLabel(), u"Loading…"_s);
    // A second tap while loading does nothing.
    drawer->play(false);
    // Two held replies: the drawer's own detail request and the payload load started by play. The
    // second tap added none.
    QTRY_COMPARE(f.standIn->heldReplies(), 2);
    f.clock.advance(2);
    QTRY_VERIFY(!drawer->isSending());
    // Lets the send to the amp complete before counting what the manager sent.
    f.run(0.1);
    QCOMPARE(f.sent.size(), 1);
    QCOMPARE(f.sent.first().id, u"cloud-"_s + listed.id);
    QVERIFY(f.sent.first().sourceCloudTone);
    // The source record is the listing record the drawer was opened with ("As listed"), not the
    // full record that arrived later.
    QCOMPARE(f.sent.first().sourceCloudTone->name, u"As listed"_s);
    QCOMPARE(drawer->playLabel(), u"Play Tone"_s);
    QVERIFY(!drawer->hasSendError());
    // Two detail requests in all: play's payload load did not reuse the drawer's request that was
    // already in flight.
    QCOMPARE(f.requests(Route::ToneDetail), 2);
}

void TestDrawerToneDetail::payloadErrorShownUntilTheNextTap()
{
    DrawerFixture f;
    QVERIFY(f.signIn());
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::withStatus(500));
    auto drawer = openDrawer(f.environment, f.listedTone(0));
    QTRY_COMPARE(f.requests(Route::ToneDetail), 1);
    drawer->play(false);
    QTRY_VERIFY(!drawer->isSending());
    QVERIFY(drawer->hasSendError());
    QVERIFY(!drawer->sendErrorText().isEmpty());
    QCOMPARE(f.sent.size(), 0);
    // The error does not clear with time; it stays until the next tap.
    QTest::qWait(50);
    QVERIFY(drawer->hasSendError());

    f.standIn->clearFaults();
    drawer->play(false);
    // The next tap clears the error synchronously, before its load has even started.
    QVERIFY(!drawer->hasSendError());
    QTRY_VERIFY(!drawer->isSending());
    QVERIFY(!drawer->hasSendError());
    f.run(0.1);
    QCOMPARE(f.sent.size(), 1);
}

void TestDrawerToneDetail::playAndEditSwitchesTabOnlyOnSuccess()
{
    DrawerFixture f;
    QVERIFY(f.signIn());
    SelectedTabKey tab(AppTab::Tones);
    // Binds a tab key so the drawer can switch tabs; it starts on Tones.
    f.environment.setSelectedTab(&tab);
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::withStatus(500));
    auto drawer = openDrawer(f.environment, f.listedTone(0));
    drawer->play(true);
    QTRY_VERIFY(!drawer->isSending());
    QVERIFY(drawer->hasSendError());
    // A failed play-and-edit leaves the tab where it was.
    QCOMPARE(tab.tab(), AppTab::Tones);

    f.standIn->clearFaults();
    QSignalSpy switched(&tab, &SelectedTabKey::tabChanged);
    drawer->play(true);
    QTRY_VERIFY(!drawer->isSending());
    QCOMPARE(tab.tab(), AppTab::Amp);
    // Success switches to Amp and emits tabChanged exactly once.
    QCOMPARE(switched.count(), 1);
    f.run(0.1);
    QCOMPARE(f.sent.size(), 1);
}

void TestDrawerToneDetail::unboundTabReadsAmpAndIgnoresWrites()
{
    ViewFixture f;
    // Until a key is bound, the environment hands out its own unbound key.
    SelectedTabKey &unbound = f.environment.selectedTab();
    QVERIFY(!unbound.isBound());
    QSignalSpy changed(&unbound, &SelectedTabKey::tabChanged);
    unbound.setTab(AppTab::Tones);
    // The unbound key ignores writes: it still reads Amp and emits nothing.
    QCOMPARE(unbound.tab(), AppTab::Amp);
    QCOMPARE(changed.count(), 0);

    SelectedTabKey bound(AppTab::Amp);
    f.environment.setSelectedTab(&bound);
    QCOMPARE(&f.environment.selectedTab(), &bound);
    QSignalSpy boundChanged(&bound, &SelectedTabKey::tabChanged);
    bound.setTab(AppTab::Tones);
    bound.setTab(AppTab::Tones);
    // Setting the same tab twice emits tabChanged only once.
    QCOMPARE(boundChanged.count(), 1);
    f.environment.setSelectedTab(nullptr);
    // Unbinding with nullptr hands back the same unbound object as before, not a new one.
    QCOMPARE(&f.environment.selectedTab(), &unbound);
}

void TestDrawerToneDetail::playActionsOnlyWhileConnected()
{
    DrawerFixture f(false);
    QVERIFY(f.signIn());
    auto drawer = openDrawer(f.environment, f.listedTone(0));
    QVERIFY(!drawer->showsPlayActions());
    QSignalSpy connection(drawer.get(), &DrawerToneDetail::connectionChanged);
    f.central->addAmp(ampId, u"Zozav 40"_s, -60);
    QVERIFY(f.connectTo(ampId));
    QVERIFY(drawer->showsPlayActions());
    // At least one signal, since connecting may change the connection state more than once.
    QVERIFY(connection.count() >= 1);
}

void TestDrawerToneDetail::playFinishesAfterTheDrawerCloses()
{
    DrawerFixture f;
    QVERIFY(f.signIn());
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::delayed(2));
    auto drawer = openDrawer(f.environment, f.listedTone(0));
    drawer->play(false);
    QTRY_COMPARE(f.standIn->heldReplies(), 2);
    // The drawer is destroyed while both the detail reply and the payload reply are held.
    drawer.reset();
    f.clock.advance(2);
    QTRY_COMPARE(f.standIn->heldReplies(), 0);
    // The tone is still sent once the replies arrive, so a play that has started does not depend
    // on the drawer staying open.
    QTRY_COMPARE(f.sent.size(), 1);
}

void TestDrawerToneDetail::saveStoresTheToneAndShowsTheCheckMark()
{
    DrawerFixture f(false);
    QVERIFY(f.signIn());
    const StandInTone &source = f.standIn->library().tones().at(0);
    // A one-unit delay keeps the save pending long enough to check its in-between state.
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::delayed(1));
    auto drawer = openDrawer(f.environment, f.listedTone(0));
    QCOMPARE(drawer->saveSymbol(), u"square.and.arrow.down"_s);
    QSignalSpy saving(drawer.get(), &DrawerToneDetail::savingChanged);
    drawer->saveLocally();
    QVERIFY(drawer->isSavingLocally());
    QVERIFY(!drawer->saveEnabled());
    // Straight after the tap, the save is running, the button is disabled and nothing counts as
    // saved yet.
    QVERIFY(!drawer->savedLocally());
    QTRY_COMPARE(f.standIn->heldReplies(), 2);
    // Not stored yet: no check mark.
    QCOMPARE(drawer->saveSymbol(), u"square.and.arrow.down"_s);
    f.clock.advance(1);
    QTRY_VERIFY(!drawer->isSavingLocally());
    QVERIFY(drawer->savedLocally());
    QVERIFY(!drawer->saveEnabled());
    QCOMPARE(drawer->saveSymbol(), u"checkmark"_s);
    const QList<UserTone> saved = f.userTones->allTones();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name, source.name);
    // The stored amp identifier equals the fourth entry of the source tone's chain.
    QCOMPARE(saved.first().ampDspId, source.chain.at(3));
    // Saved once: later taps do nothing.
    drawer->saveLocally();
    QTest::qWait(50);
    QCOMPARE(f.userTones->allTones().size(), 1);
    // savingChanged fired twice, once when the save started and once when it finished; the tap
    // after saving emitted nothing.
    QCOMPARE(saving.count(), 2);
}

void TestDrawerToneDetail::saveOfAShortChainHasNoAmp()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    const CloudTone listed = f.listedTone(0);
    Result<ZozavTonePayload> payload
        = ZozavTonePayload::fromJson(f.standIn->library().tones().at(0).presetData);
    QVERIFY(payload);
    ZozavTonePayload shortChain = *payload;
    // Keeps only the first three sigpath entries, so there is no fourth entry to take an amp
    // identifier from; ampDspId then gives an empty string.
    shortChain.sigpath = shortChain.sigpath.mid(0, 3);
    QCOMPARE(DrawerToneDetail::ampDspId(shortChain), QString());
    // QCache takes ownership of the pointer. The drawer finds this shortened payload under the
    // listing id instead of the full one.
    CloudTone::payloadCache().insert(listed.id, new CloudTone::CachedPayload { shortChain });
    auto drawer = openDrawer(f.environment, listed);
    drawer->saveLocally();
    QTRY_VERIFY(drawer->savedLocally());
    const QList<UserTone> saved = f.userTones->allTones();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().ampDspId, QString());
    // With no amp identifier, the saved tone still carries a category.
    QCOMPARE(saved.first().ampCategory, u"clean"_s);
}

void TestDrawerToneDetail::refusedInsertLeavesTheButtonEnabled()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    auto drawer = openDrawer(f.environment, f.listedTone(0, true));
    // Closing the user tone store makes the insert fail; both warnings below must then be logged.
    f.userTones->close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"saved tones are not open"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Could not save the ToneShare tone .* locally"_s));
    drawer->saveLocally();
    QTRY_VERIFY(!drawer->isSavingLocally());
    QVERIFY(!drawer->savedLocally());
    // After a refused insert, the button is offered again and no check mark shows.
    QVERIFY(drawer->saveEnabled());
    QCOMPARE(drawer->saveSymbol(), u"square.and.arrow.down"_s);
}

void TestDrawerToneDetail::failedPayloadSaveCanBeRetried()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    f.standIn->setFault(Route::ToneDetail, ToneShareStandIn::Fault::withStatus(500));
    const CloudTone listed = f.listedTone(0);
    auto drawer = openDrawer(f.environment, listed);
    drawer->saveLocally();
    QTRY_VERIFY(!drawer->isSavingLocally());
    QVERIFY(!drawer->savedLocally());
    QVERIFY(drawer->saveEnabled());
    // The error names the tone between curly quotes, followed by why the load failed. QVERIFY2
    // prints the actual text if the prefix does not match.
    QVERIFY2(drawer->saveError().startsWith(u"\u201c%1\u201d could not be loaded: "_s.arg(listed.name)),
        qPrintable(drawer->saveError()));
    f.standIn->clearFaults();
    drawer->saveLocally();
    QTRY_VERIFY(drawer->savedLocally());
    QCOMPARE(f.userTones->allTones().size(), 1);
}

void TestDrawerToneDetail::refusedSaveSaysWhy()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    QVERIFY(f.signIn());
    const CloudTone listed = f.listedTone(0, true);
    auto drawer = openDrawer(f.environment, listed);
    {
        // The lock is held only for the first save and is released at the closing brace, so the
        // retry below can write.
        OtherProgramLock other(f.userTones->databasePath(), OtherProgramLock::Writes);
        drawer->saveLocally();
        QTRY_VERIFY(!drawer->isSavingLocally());
    }
    // The button is offered again, and the drawer says why in the user's
    // words.
    QVERIFY(!drawer->savedLocally());
    QVERIFY(drawer->saveEnabled());
    QCOMPARE(drawer->saveSymbol(), u"square.and.arrow.down"_s);
    QCOMPARE(drawer->saveError(),
        u"\u201c%1\u201d was not saved. "_s.arg(listed.name)
            + UserToneStoreError::text(UserToneStoreError::Busy));
    QVERIFY(f.userTones->allTones().isEmpty());
    drawer->saveLocally();
    // A new tap clears the previous error synchronously.
    QVERIFY(drawer->saveError().isEmpty());
    QTRY_VERIFY(drawer->savedLocally());
    QCOMPARE(f.userTones->allTones().size(), 1);
}

void TestDrawerToneDetail::content_data()
{
    QTest::addColumn<qint64>("likes");
    QTest::addColumn<QString>("likesText");
    QTest::addColumn<std::optional<QString>>("description");
    QTest::addColumn<bool>("showsDescription");
    QTest::addColumn<std::optional<QStringList>>("tags");
    QTest::addColumn<bool>("showsTags");
    QTest::newRow("unlike from 0 shows 0")
        << qint64(-1) << u"0"_s << std::optional<QString>() << false << std::optional<QStringList>() << false;
    QTest::newRow("999") << qint64(999) << u"999"_s << std::optional(u""_s) << false
                         << std::optional(QStringList()) << false;
    QTest::newRow("1000") << qint64(1000) << u"1.0k"_s << std::optional(u"Warm and round."_s) << true
                          << std::optional(QStringList { u"blues"_s, u"clean"_s }) << true;
}

void TestDrawerToneDetail::content()
{
    QFETCH(qint64, likes);
    QFETCH(QString, likesText);
    QFETCH(std::optional<QString>, description);
    QFETCH(bool, showsDescription);
    QFETCH(std::optional<QStringList>, tags);
    QFETCH(bool, showsTags);
    // Pins the default locale so that 1000 likes format as "1.0k" with a decimal point.
    QLocale::setDefault(QLocale(u"en_US"_s));
    ViewFixture f; // no account: only the listing record shows
    CloudTone tone;
    tone.id = u"t1"_s;
    tone.numLikes = likes;
    tone.description = description;
    tone.tags = tags;
    tone.category = u"Crunch"_s;
    tone.presetFor = u"zozav"_s;
    tone.createdOn = u"2024-05-01T10:00:00Z"_s;
    auto drawer = openDrawer(f.environment, tone);
    QCOMPARE(drawer->likesText(), likesText);
    QCOMPARE(drawer->showsDescription(), showsDescription);
    QCOMPARE(drawer->showsTags(), showsTags);
    // When the record has no tags, tags() returns an empty list.
    QCOMPARE(drawer->tags(), tags.value_or(QStringList()));
    QCOMPARE(drawer->created(), u"2024-05-01T10:00:00Z"_s);
    QCOMPARE(drawer->category(), u"Crunch"_s);
    QCOMPARE(drawer->product(), u"zozav"_s);
}

void TestDrawerToneDetail::effectList_data()
{
    QTest::addColumn<QString>("activeEffects");
    QTest::addColumn<QStringList>("expected");
    // Splits on commas and drops empty pieces, but trims nothing and removes no duplicates, so
    // "Drive, Delay" keeps the leading space of " Delay".
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("only commas") << u",,,"_s << QStringList();
    QTest::newRow("empty piece dropped") << u"Amp,,Delay"_s << QStringList { u"Amp"_s, u"Delay"_s };
    QTest::newRow("spaces kept") << u"Drive, Delay"_s << QStringList { u"Drive"_s, u" Delay"_s };
    QTest::newRow("duplicates kept") << u"Delay,Delay"_s << QStringList { u"Delay"_s, u"Delay"_s };
}

void TestDrawerToneDetail::effectList()
{
    QFETCH(QString, activeEffects);
    QFETCH(QStringList, expected);
    QCOMPARE(DrawerToneDetail::effectList(activeEffects), expected);
}

void TestDrawerToneDetail::creatorLabel_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<std::optional<QString>>("thumb");
    QTest::addColumn<std::optional<QString>>("image");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("avatar");
    // A lower-case name with more words still counts as verified. The thumbnail is preferred over
    // the full image as avatar, and the full image is used when there is no thumbnail.
    QTest::newRow("maker, lower case and more words")
        << u"zozav tone lab"_s << std::optional(u"https://h/t.png"_s) << std::optional(u"https://h/i.png"_s)
        << true << u"https://h/t.png"_s;
    QTest::newRow("maker") << u"Zozav"_s << std::optional<QString>() << std::optional(u"https://h/i.png"_s)
                           << true << u"https://h/i.png"_s;
    QTest::newRow("anybody") << u"Pat Player"_s << std::optional<QString>() << std::optional<QString>()
                             << false << QString();
}

void TestDrawerToneDetail::creatorLabel()
{
    QFETCH(QString, fullName);
    QFETCH(std::optional<QString>, thumb);
    QFETCH(std::optional<QString>, image);
    QFETCH(bool, verified);
    QFETCH(QString, avatar);
    CloudTone tone;
    tone.creator.userprofile.fullName = fullName;
    tone.creator.userprofile.profileThumbUrl = thumb;
    tone.creator.userprofile.profileImageUrl = image;
    CreatorLabel label;
    label.setTone(tone);
    QCOMPARE(label.isVerified(), verified);
    QCOMPARE(label.avatarUrl(), avatar);
    QCOMPARE(label.text(), u"by "_s + fullName);
}

// A name holding a directional override shows between U+2068 and U+2069, so
// it cannot reorder "by" or anything else around it; the record keeps it.
void TestDrawerToneDetail::namesThatReorderTextShowIsolated()
{
    ViewFixture f;
    CloudTone tone;
    tone.id = u"t1"_s;
    tone.name = u"Lead \u202Eevil"_s;
    tone.creator.userprofile.fullName = u"Ada \u2067Strings"_s;
    auto drawer = openDrawer(f.environment, tone);
    QCOMPARE(drawer->name(), u"\u2068Lead \u202Eevil\u2069"_s);
    // Two U+2069: one closes the U+2067 isolate the name itself opened, the other closes the
    // wrapping U+2068. The tone name's U+202E needs no extra U+2069, because under the Unicode
    // bidirectional algorithm the closing U+2069 also ends any override opened inside the isolate.
    QCOMPARE(drawer->creatorName(), u"\u2068Ada \u2067Strings\u2069\u2069"_s);
    // Only the shown text is wrapped; the record handed out as toneVariant keeps the name exactly
    // as given.
    QCOMPARE(drawer->toneVariant().value<CloudTone>().name, u"Lead \u202Eevil"_s);
    CreatorLabel label;
    label.setTone(tone);
    QCOMPARE(label.text(), u"by \u2068Ada \u2067Strings\u2069\u2069"_s);
}

QTEST_MAIN(TestDrawerToneDetail)
#include "tst_drawertonedetail.moc"
