// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The board's view-model without a window, on a simulated Zozav 40, a
// temporary store and the manual clock: saves, new tones, the tone menu,
// the header and the chain row.
#include "BoardActions.h"
#include "BoardFixture.h"
#include "BoardView.h"
#include "EffectInfo.h"
#include "LogCapture.h"
#include "NowPlayingBar.h"
#include "OtherProgramLock.h"
#include "ToneSendHelpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A board on a connected amp, started as its view would start it.
struct Board : BoardFixture
{
    // The view-model under test; each test calls start() before using it, which hands it the
    // fixture's recent tones and environment.
    BoardView board;

    // Returns false, leaving the board unstarted, when the amp with this id does not connect;
    // tests wrap the call in QVERIFY. The recents are set before start().
    bool start(const QString &id = ampId)
    {
        if (!connect(id))
            return false;
        board.setRecentTones(&recents);
        board.start(environment);
        return true;
    }
    // An edit the amp hears, so the tone counts as unsaved.
    void edit(float value = 0.1f)
    {
        // Sets parameter 0 of slot 3, the amp slot in the default chain, through the manager, so
        // the change reaches the amp and the model counts it as unsaved. Different values give
        // different edits.
        manager->setParameter(model().effectSlots().at(3).canonicalDspId(), 0, value);
    }
    UserTone storeTone(const QString &name, const ZozavTonePayload &payload, const QString &amp)
    {
        // One second per stored tone gives each record its own timestamp, so records made in one
        // test never share createdAt.
        clock.advance(1);
        Result<UserTone> created = UserTone::create(name, payload, amp, clock);
        // A failed create or insert stops the whole run with qFatal rather than failing one check,
        // since every test using this relies on the record being there.
        if (!created || !store.insert(*created))
            qFatal("the tone was not stored");
        return *created;
    }
    // Names in the order allTones() returns them; the shortcut test shows the newest record first.
    QStringList storedNames() const
    {
        QStringList names;
        for (const UserTone &tone : store.allTones())
            names << tone.name;
        return names;
    }
    // Flattens the tone menu to strings so a whole menu compares in one QCOMPARE: a separator
    // becomes ---, a title becomes [title], and any other row is its text, with the symbol in
    // brackets when it has one, e.g. "Sunday (waveform)".
    QStringList menu() const
    {
        QStringList rows;
        for (const ToneMenuList::Entry &entry : board.toneMenu()->entries()) {
            switch (entry.kind) {
            case ToneMenuList::Kind::Separator:
                rows << u"---"_s;
                break;
            case ToneMenuList::Kind::SectionTitle:
                rows << u"[%1]"_s.arg(entry.text);
                break;
            default:
                rows << (entry.symbol.isEmpty() ? entry.text : u"%1 (%2)"_s.arg(entry.text, entry.symbol));
            }
        }
        return rows;
    }
};

// Each effect becomes its dspId, a * when active, a colon and its parameter count: an active Twin
// with five values reads "Twin*:5".
QStringList chainIds(const ZozavTonePayload &tone)
{
    QStringList ids;
    for (const ZozavTonePayload::Effect &effect : tone.sigpath)
        ids << u"%1%2:%3"_s.arg(effect.dspId, effect.active ? u"*"_s : QString()).arg(effect.params.size());
    return ids;
}

// How the board's current tone came about before the extra edit that saves() then saves; each row
// of saves_data picks one.
enum class Source { StoredRecord, ToneShare, Undone, UnnamedNewTone, DeletedRecord, NoAmpInChain };

// An action of the board that cannot go through.
enum class Refusal {
    SaveOverClosedStore,
    NewToneOverClosedStore,
    SaveWhileTheFileIsHeld,
    // A record whose payload JSON is cut off, so choosing it from the menu cannot send it.
    StoredToneThatDoesNotRead
};

} // namespace

// Registering both enums lets QTest carry them as data-table columns.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Refusal)

class TestBoardView : public QObject
{
    Q_OBJECT

private slots:
    void saves_data();
    void saves();
    void defaultNames_data();
    void defaultNames();
    void saveDoesNothingWithoutUnsavedEditsOrWhileSending();
    void refusedSaveChangesNothing();
    void newToneSendsTheDefaultChainAndOpensTheAmp();
    void blankNameBeepsAndShakes();
    void namedToneIsSavedTrimmedWithThePickedAmp();
    void refusedNewToneStaysInNaming();
    void refusalsAreShownUntilTheNextTry_data();
    void refusalsAreShownUntilTheNextTry();
    void discardSendsTheOldToneBack();
    void saveShortcutFollowsTheHeader();
    void menuRowsSendTheirTone();
    void theMenuKeysMoveOverTheRowsThatCanBeChosen();
    void menuWithoutSavedTonesAndWithEightRecents();
    void namesThatReorderTextShowIsolated();
    void saveAndUndoFollowEveryTransferState();
    // The rows come from ToneSendHelpers, and the test reads a name column from them.
    void theOldChainStaysDimmedUntilTheSentToneArrives_data() { ToneSendHelpers::addModelRows(); }
    void theOldChainStaysDimmedUntilTheSentToneArrives();
    void ampIcon_data();
    void ampIcon();
    void chainPills();
    void pillTapsExpandOneCard();

private:
    TestSettings m_settings;
};

// Each row gives the source, whether the save reuses the stored record instead of adding one, and
// the name, amp id and gain category the saved record must carry. Only the stored-record row
// updates in place; after the record is deleted, the same tone is saved as a new record.
void TestBoardView::saves_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<bool>("updatesRecord");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ampDspId");
    QTest::addColumn<QString>("ampCategory");
    QTest::newRow("a stored tone updates its record")
        << Source::StoredRecord << true << u"Stored Lead"_s << u"AmericanHighGain"_s << u"highGain"_s;
    QTest::newRow("a ToneShare tone is a new record")
        << Source::ToneShare << false << u"Shared Crunch"_s << u"AmericanHighGain"_s << u"highGain"_s;
    QTest::newRow("an undone tone is a new record")
        << Source::Undone << false << u"40 Lead"_s << u"AmericanHighGain"_s << u"highGain"_s;
    QTest::newRow("an unnamed new tone is a new record")
        << Source::UnnamedNewTone << false << u"New Tone"_s << u"Twin"_s << u"clean"_s;
    QTest::newRow("a deleted source record gives a new record")
        << Source::DeletedRecord << false << u"Stored Lead"_s << u"AmericanHighGain"_s << u"highGain"_s;
    // With no amp in the chain, the record gets no amp id, yet its category reads clean.
    QTest::newRow("no catalogue amp: the new tone's amp, none outside naming")
        << Source::NoAmpInChain << false << u"40 Lead"_s << QString() << u"clean"_s;
}

void TestBoardView::saves()
{
    QFETCH(Source, source);
    QFETCH(bool, updatesRecord);
    QFETCH(QString, name);
    QFETCH(QString, ampDspId);
    QFETCH(QString, ampCategory);
    Board f;
    QVERIFY(f.start());

    // A record of the amp's own tone (under another name and amp), a
    // favourite, made an hour ago.
    ZozavTonePayload stored = f.amp->currentTone();
    stored.meta.name = u"Stored Lead"_s;
    // Stored under Twin while the chain holds AmericanHighGain, so the saved amp fields show
    // whether they come from the chain or from the old record.
    UserTone original = f.storeTone(u"Stored Lead"_s, stored, u"Twin"_s);
    // The favourite flag must survive an update of this record and must not carry over to a new
    // one.
    original.isFavorited = true;
    QVERIFY(f.store.update(original));
    // An hour passes, so an updated record's createdAt and updatedAt clearly differ.
    f.clock.advance(3600);

    switch (source) {
    case Source::StoredRecord:
    case Source::DeletedRecord:
        // Row 0 is the "Stored on this computer" title, so row 1 is the one stored tone.
        f.board.chooseMenuEntry(1); // the record's menu row
        f.finishTransfer();
        QCOMPARE(f.manager->currentTone()->userToneId, original.id);
        // Removing the record after it was loaded leaves the current tone naming an id the store
        // no longer holds.
        if (source == Source::DeletedRecord)
            QVERIFY(f.store.remove(original.id));
        break;
    case Source::ToneShare: {
        ToneReference shared;
        shared.id = u"cloud-5f1e"_s;
        shared.name = u"Shared Crunch"_s;
        shared.payload = f.amp->currentTone();
        shared.image = ToneImage::url(u"https://example.test/a.png"_s, AmpGainCategory::HighGain);
        shared.cloudToneId = u"5f1e"_s;
        // The shared reference sets no user-tone id, so saving it cannot reuse a record.
        sendToneReferenceToAmp(*f.manager, shared);
        f.finishTransfer();
        break;
    }
    case Source::Undone:
        // Undo after an edit; the save below then uses the amp's own name "40 Lead", not the
        // stored one.
        f.edit(0.3f);
        f.board.undoToneChanges();
        f.finishTransfer();
        break;
    case Source::UnnamedNewTone:
        // The new tone is never named. The change on its Twin slot makes it unsaved, and the save
        // takes the chain's "New Tone" name.
        f.board.createNewTone(u"Twin"_s);
        f.finishTransfer();
        f.manager->setParameter(u"Twin"_s, 0, 0.2f);
        break;
    case Source::NoAmpInChain: {
        // Dropping slot 3 changes only the model, and nothing is sent; after this, edit() touches
        // the effect that moved into index 3.
        QList<AmpToneModel::EffectSlot> chain = f.model().effectSlots();
        chain.removeAt(3);
        f.model().setEffectSlots(chain);
        break;
    }
    }
    // Each source ends with one more edit so there is something to save.
    f.edit();
    QVERIFY(f.model().hasUnsavedChanges());
    // Counts the favourite record, unless DeletedRecord has removed it.
    const int recordsBefore = int(f.store.allTones().size());

    // A minute later, so updatedAt differs from every earlier timestamp.
    f.clock.advance(60);
    f.board.saveTone();

    QVERIFY(!f.model().hasUnsavedChanges());
    QCOMPARE(f.model().toneName(), name);
    const QList<UserTone> records = f.store.allTones();
    QCOMPARE(records.size(), recordsBefore + (updatesRecord ? 0 : 1));
    const UserTone saved = records.first(); // the newest update
    QCOMPARE(saved.name, name);
    QCOMPARE(saved.ampDspId, ampDspId);
    QCOMPARE(saved.ampCategory, ampCategory);
    // updatedAt is now for every row; createdAt tells an updated record from a new one below.
    QCOMPARE(saved.updatedAt, f.clock.currentDateTime());
    QCOMPARE(saved.id == original.id, updatesRecord);
    if (updatesRecord) {
        QCOMPARE(saved.createdAt, original.createdAt);
        QVERIFY(saved.isFavorited);
    } else {
        QCOMPARE(saved.createdAt, f.clock.currentDateTime());
        QVERIFY(!saved.isFavorited);
    }
    // The payload is the edited chain under the saved name.
    const std::optional<ZozavTonePayload> payload = saved.payload();
    QVERIFY(payload);
    QCOMPARE(payload->meta.name, name);
    QCOMPARE(payload->sigpath.size(), f.model().effectSlots().size());
    // The current tone is the record now, first in Recent; nothing was sent.
    QCOMPARE(f.manager->currentTone()->userToneId, saved.id);
    // Recent ids for local records are "local-" followed by the UUID without braces, in upper
    // case.
    QCOMPARE(f.recents.items().first().id, u"local-"_s + saved.id.toString(QUuid::WithoutBraces).toUpper());
    QVERIFY(!f.manager->state().transfer.isTransferInFlight());

    // A second save of the same tone updates the same record.
    f.edit(0.9f);
    f.board.saveTone();
    // The count stays the same: the first save pointed the current tone at its record, so even the
    // new-record rows update it this time.
    QCOMPARE(f.store.allTones().size(), records.size());
}

// Empty, whitespace-only and "No tone" names all save as "Saved Tone"; any other name is trimmed
// of spaces and tabs at both ends.
void TestBoardView::defaultNames_data()
{
    QTest::addColumn<QString>("toneName");
    QTest::addColumn<QString>("saved");
    QTest::newRow("empty") << QString() << u"Saved Tone"_s;
    QTest::newRow("blank") << u"  \n"_s << u"Saved Tone"_s;
    QTest::newRow("No tone") << u"No tone"_s << u"Saved Tone"_s;
    QTest::newRow("padded") << u"  Edge \t"_s << u"Edge"_s;
}

void TestBoardView::defaultNames()
{
    QFETCH(QString, toneName);
    QFETCH(QString, saved);
    Board f;
    QVERIFY(f.start());
    // The name is set on the model, not on the board's naming field, so this covers the name rule
    // of saveTone itself.
    f.model().setToneName(toneName);
    f.edit();
    f.board.saveTone();
    QCOMPARE(f.storedNames(), QStringList { saved });
}

void TestBoardView::saveDoesNothingWithoutUnsavedEditsOrWhileSending()
{
    Board f;
    QVERIFY(f.start());
    QVERIFY(!f.model().hasUnsavedChanges());
    // A fresh board matches its baseline, so saving stores nothing.
    f.board.saveTone();
    QVERIFY(f.store.allTones().isEmpty());

    f.edit();
    // A one-second response delay keeps the undo's send in flight.
    f.amp->behaviour().responseDelay = 1.0;
    f.board.undoToneChanges();
    // Editing 0.1 s into that send leaves the tone unsaved while the board is busy.
    f.edit();
    f.run(0.1);
    QVERIFY(f.board.isTransferBusy());
    QVERIFY(f.model().hasUnsavedChanges());
    // Busy wins over unsaved: the save is ignored and Recent stays untouched.
    f.board.saveTone();
    QVERIFY(f.store.allTones().isEmpty());
    QVERIFY(f.recents.items().isEmpty());
}

void TestBoardView::refusedSaveChangesNothing()
{
    Board f;
    QVERIFY(f.start());
    ZozavTonePayload stored = f.amp->currentTone();
    const UserTone original = f.storeTone(u"Stored Lead"_s, stored, u"AmericanHighGain"_s);
    f.board.chooseMenuEntry(1);
    f.finishTransfer();
    const std::optional<ToneReference> current = f.manager->currentTone();
    QVERIFY(current);
    const QList<ToneReference> recents = f.recents.items();
    f.edit();
    const QList<AmpToneModel::EffectSlot> baseline = f.model().baselineSlots();

    // Closed: file permissions would not stop a root user.
    f.store.close();
    // The save fails on the closed store. The checks below show nothing moved: the edits are still
    // unsaved against the old baseline, the current tone keeps its id and payload, Recent is
    // unchanged and Save is still offered.
    f.board.saveTone();
    QVERIFY(f.model().hasUnsavedChanges());
    QCOMPARE(f.model().baselineSlots(), baseline);
    QCOMPARE(f.manager->currentTone()->id, current->id);
    QCOMPARE(f.manager->currentTone()->payload, current->payload);
    QCOMPARE(f.recents.items(), recents);
    QVERIFY(f.board.canSaveOrUndo());

    // Nothing reached the file either.
    QVERIFY(f.store.open());
    QCOMPARE(f.store.allTones(), QList<UserTone> { original });
}

void TestBoardView::newToneSendsTheDefaultChainAndOpensTheAmp()
{
    Board f;
    QVERIFY(f.start());
    // Naming starts before the chain is sent: the amp card opens, the picked amp and a snapshot of
    // the amp's tone are kept, and the hint is fully shown.
    f.board.createNewTone(u"Twin"_s);
    QVERIFY(f.board.isCreatingTone());
    QCOMPARE(f.board.expandedSlotIndex(), BoardView::ampSlotIndex);
    QCOMPARE(f.board.creationAmpDspId(), u"Twin"_s);
    QCOMPARE(f.board.previousAmpSnapshot()->meta.name, u"40 Lead"_s);
    QCOMPARE(f.board.hintOpacity(), 1.0);
    f.finishTransfer();

    // The default chain has seven effects, and only the amp at index 3 is switched on.
    const ZozavTonePayload onAmp = f.amp->currentTone();
    QCOMPARE(chainIds(onAmp),
        (QStringList { u"bias.noisegate:2"_s, u"LA2AComp:3"_s, u"Booster:1"_s, u"Twin*:5"_s, u"Tremolo:3"_s,
            u"DelayMono:5"_s, u"bias.reverb:7"_s }));
    QCOMPARE(onAmp.meta.name, u"New Tone"_s);
    QCOMPARE(onAmp.sigpath.at(3).params.at(4).value, 0.5f);
    // There is no current tone reference and no Recent entry until the tone is named and saved.
    QCOMPARE(f.manager->currentTone(), std::nullopt);
    QVERIFY(f.recents.items().isEmpty());
    // Naming: the hint shows though nothing is unsaved.
    QVERIFY(!f.model().hasUnsavedChanges());
    QCOMPARE(f.board.hintOpacity(), 1.0);

    // An id the catalogue does not know gets three values.
    QCOMPARE(BoardView::makeDefaultEffect(3, u"NoSuchAmp"_s).params.size(), 3);
}

void TestBoardView::blankNameBeepsAndShakes()
{
    Board f;
    QVERIFY(f.start());
    f.board.createNewTone(u"Twin"_s);
    f.finishTransfer();
    QSignalSpy shakes(&f.board, &BoardView::shakeChanged);

    // Spaces, a tab and a no-break space all count as blank.
    for (const QString &typed : { u"   "_s, u"\t \u00a0"_s }) {
        f.board.setToneName(typed);
        f.board.commitNewToneName();
        // Each blank commit sets the shake offset to 10. It still holds at 0.14 s and is back to 0
        // by 0.16 s.
        QCOMPARE(f.board.shakeOffset(), 10.0);
        f.run(0.14);
        QCOMPARE(f.board.shakeOffset(), 10.0);
        f.run(0.02);
        QCOMPARE(f.board.shakeOffset(), 0.0);
    }
    QCOMPARE(f.beeper.beeps, 2);
    // Two shakeChanged signals per blank commit, one as the shake starts and one as it ends, so
    // two commits give four.
    QCOMPARE(shakes.count(), 4);
    QVERIFY(f.board.isCreatingTone());
    QVERIFY(f.store.allTones().isEmpty());

    // While the new chain is still being sent, nothing happens at all.
    f.amp->behaviour().responseDelay = 1.0;
    f.board.cancelNewTone();
    f.board.createNewTone(u"Twin"_s);
    f.run(0.1);
    QVERIFY(f.board.isTransferBusy());
    f.board.setToneName(u"Early"_s);
    f.board.commitNewToneName();
    f.board.setToneName(QString());
    f.board.commitNewToneName();
    // Neither the named nor the blank commit beeps or stores while busy.
    QCOMPARE(f.beeper.beeps, 2);
    QVERIFY(f.store.allTones().isEmpty());
}

void TestBoardView::namedToneIsSavedTrimmedWithThePickedAmp()
{
    Board f;
    QVERIFY(f.start());
    f.board.createNewTone(u"Twin"_s);
    f.finishTransfer();
    // Edits while naming are saved with it, whatever amp the chain holds.
    f.manager->replaceEffect(u"Twin"_s, u"Deluxe65"_s, QList<float>(5, 0.25f));
    // A simulated second lets the swap go through before the commit.
    f.run(1.0);

    f.board.setToneName(u" Clean Slate "_s);
    f.board.commitNewToneName();
    const QList<UserTone> saved = f.store.allTones();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name, u"Clean Slate"_s);
    QCOMPARE(saved.first().ampDspId, u"Twin"_s);
    QCOMPARE(saved.first().ampCategory, u"clean"_s);
    QCOMPARE(saved.first().payload()->sigpath.at(3).dspId, u"Deluxe65"_s);
    QCOMPARE(f.model().toneName(), u"Clean Slate"_s);
    QVERIFY(!f.model().hasUnsavedChanges());
    QCOMPARE(f.manager->currentTone()->userToneId, saved.first().id);
    // Committing the name adds nothing to Recent.
    QVERIFY(f.recents.items().isEmpty());
    QVERIFY(!f.board.isCreatingTone());
    // Leaving naming clears the typed name, the picked amp and the snapshot.
    QCOMPARE(f.board.toneName(), QString());
    QCOMPARE(f.board.creationAmpDspId(), QString());
    QCOMPARE(f.board.previousAmpSnapshot(), std::nullopt);
}

void TestBoardView::refusedNewToneStaysInNaming()
{
    Board f;
    QVERIFY(f.start());
    f.board.createNewTone(u"Twin"_s);
    f.finishTransfer();
    const std::optional<ZozavTonePayload> snapshot = f.board.previousAmpSnapshot();
    const QString nameBefore = f.model().toneName();
    f.store.close();

    f.board.setToneName(u"Clean Slate"_s);
    // On a closed store the commit keeps every naming field and the model's name, sets no current
    // tone and does not beep.
    f.board.commitNewToneName();
    QVERIFY(f.board.isCreatingTone());
    QCOMPARE(f.board.toneName(), u"Clean Slate"_s);
    QCOMPARE(f.board.creationAmpDspId(), u"Twin"_s);
    QCOMPARE(f.board.previousAmpSnapshot(), snapshot);
    QCOMPARE(f.model().toneName(), nameBefore);
    QCOMPARE(f.manager->currentTone(), std::nullopt);
    QCOMPARE(f.beeper.beeps, 0);
    QVERIFY(f.store.open());
    QVERIFY(f.store.allTones().isEmpty());
}

void TestBoardView::refusalsAreShownUntilTheNextTry_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("text");
    // Both closed-store refusals share one message.
    const QString notOpen = u"Your changes were not saved. The saved tones are not open."_s;
    QTest::newRow("save") << Refusal::SaveOverClosedStore << notOpen;
    QTest::newRow("new tone") << Refusal::NewToneOverClosedStore << notOpen;
    // The user's words, never the database's ("database is locked").
    QTest::newRow("save while another program holds the file")
        << Refusal::SaveWhileTheFileIsHeld
        << u"Your changes were not saved. Another program is using the saved tones file."_s;
    // The record's name appears inside curly quotes.
    QTest::newRow("stored tone that does not read")
        << Refusal::StoredToneThatDoesNotRead
        << u"The saved tone \u201cBroken\u201d does not read as a tone and was not sent."_s;
}

void TestBoardView::refusalsAreShownUntilTheNextTry()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, text);
    Board f;
    QVERIFY(f.start());
    QSignalSpy changed(&f.board, &BoardView::errorTextChanged);
    // Does it again, with the store as it is by then.
    std::function<void()> attempt;
    // Declared outside the switch so the lock lasts past it and can be released before the last
    // attempt.
    std::unique_ptr<OtherProgramLock> held;
    switch (refusal) {
    case Refusal::SaveOverClosedStore:
        f.edit();
        f.store.close();
        attempt = [&] { f.board.saveTone(); };
        break;
    case Refusal::NewToneOverClosedStore:
        f.board.createNewTone(u"Twin"_s);
        f.finishTransfer();
        f.store.close();
        f.board.setToneName(u"Clean Slate"_s);
        attempt = [&] { f.board.commitNewToneName(); };
        break;
    case Refusal::SaveWhileTheFileIsHeld:
        f.edit();
        // The file stays held until held.reset() below, so every earlier attempt meets it.
        held = std::make_unique<OtherProgramLock>(f.store.databasePath(), OtherProgramLock::Writes);
        attempt = [&] { f.board.saveTone(); };
        break;
    case Refusal::StoredToneThatDoesNotRead: {
        UserTone broken = f.storeTone(u"Broken"_s, f.amp->currentTone(), u"Twin"_s);
        // The JSON stops right after the key, so it cannot be parsed.
        broken.payloadJSON = "{\"sigpath\": ";
        QVERIFY(f.store.update(broken));
        attempt = [&] { f.board.chooseMenuEntry(1); };
        break;
    }
    }
    QVERIFY(!f.board.hasError());
    attempt();
    QCOMPARE(f.board.errorText(), text);
    QVERIFY(f.board.hasError());
    // The first refusal emits errorTextChanged once.
    QCOMPARE(changed.count(), 1);
    f.board.dismissError();
    QVERIFY(!f.board.hasError());
    // A new try starts without the old text, and says it again when it is
    // refused again.
    attempt();
    QCOMPARE(f.board.errorText(), text);
    // Three changes in all: set, dismissed, set again. The dismiss had already cleared the text,
    // so the second try only sets it.
    QCOMPARE(changed.count(), 3);
    // A broken record stays broken, so there is no later success to check.
    if (refusal == Refusal::StoredToneThatDoesNotRead)
        return;
    // The edits are still unsaved, and Save is there to try again.
    if (refusal != Refusal::NewToneOverClosedStore) {
        QVERIFY(f.model().hasUnsavedChanges());
        QVERIFY(f.board.canSaveOrUndo());
    }
    // Releasing the lock and reopening the store lets the same attempt go through and clear the
    // error.
    held.reset();
    QVERIFY(f.store.open());
    attempt();
    QVERIFY(!f.board.hasError());
    // One record: the edited tone or the named new tone.
    QCOMPARE(f.store.allTones().size(), 1);
}

void TestBoardView::discardSendsTheOldToneBack()
{
    Board f;
    QVERIFY(f.start());
    const ZozavTonePayload before = f.amp->currentTone();
    f.board.createNewTone(u"Twin"_s);
    f.finishTransfer();
    // Clearing the amp's records makes tonesSent count only the send that cancelling causes.
    f.amp->clearRecords();

    // Cancelling leaves naming at once, drops the snapshot and keeps the amp card open, and it
    // sends the snapshot back to the amp.
    f.board.cancelNewTone();
    QVERIFY(!f.board.isCreatingTone());
    QCOMPARE(f.board.previousAmpSnapshot(), std::nullopt);
    QCOMPARE(f.board.expandedSlotIndex(), BoardView::ampSlotIndex);
    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 1);
    QCOMPARE(f.amp->currentTone().meta.name, u"40 Lead"_s);
    QCOMPARE(chainIds(f.amp->currentTone()), chainIds(before));
    // The restored tone is not a saved reference, and Recent stays empty.
    QCOMPARE(f.manager->currentTone(), std::nullopt);
    QVERIFY(f.recents.items().isEmpty());
}

void TestBoardView::saveShortcutFollowsTheHeader()
{
    Board f;
    QVERIFY(f.start());
    f.edit();
    // Outside naming, the shortcut saves like Save, under the model's name.
    f.board.saveShortcut();
    QCOMPARE(f.storedNames(), QStringList { u"40 Lead"_s });

    f.board.createNewTone(u"Twin"_s);
    f.finishTransfer();
    f.board.setToneName(u"Named"_s);
    // While naming, it commits the typed name instead; the newer record is listed first.
    f.board.saveShortcut();
    QCOMPARE(f.storedNames(), (QStringList { u"Named"_s, u"40 Lead"_s }));
    QVERIFY(!f.board.isCreatingTone());
    // Not through an open sheet.
    QVERIFY(f.board.saveShortcutEnabled());
    // The shortcut is off while the amp picker or the tone manager is shown, and on again once
    // both are closed.
    f.board.openAmpPicker();
    QVERIFY(!f.board.saveShortcutEnabled());
    f.board.setShowAmpPicker(false);
    f.board.openToneManager();
    QVERIFY(!f.board.saveShortcutEnabled());
    f.board.setShowToneManager(false);
    QVERIFY(f.board.saveShortcutEnabled());
    QCOMPARE(BoardView::saveShortcutText(), u"Ctrl+S"_s);
    QCOMPARE(f.board.hintText(), u"Press Ctrl+S to save your changes"_s);
    QCOMPARE(f.board.saveToneToolTip(), u"Save Tone (Ctrl+S)"_s);
    QCOMPARE(f.board.saveNameToolTip(), u"Save (Ctrl+S)"_s);
}

void TestBoardView::menuRowsSendTheirTone()
{
    Board f;
    QVERIFY(f.start());
    // A Zozav 2 default tone; stored under Twin, its row shows the waveform symbol.
    ZozavTonePayload payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav2);
    payload.meta.name = u"Sunday"_s;
    const UserTone sunday = f.storeTone(u"Sunday"_s, payload, u"Twin"_s);
    UserTone broken = f.storeTone(u"Broken"_s, payload, u"Twin"_s);
    broken.payloadJSON = "{\"sigpath\": ";
    QVERIFY(f.store.update(broken));
    QCOMPARE(f.menu().mid(0, 3),
        (QStringList { u"[Stored on this computer]"_s, u"Broken (waveform)"_s, u"Sunday (waveform)"_s }));

    // A record that does not read sends nothing, and the drop names it.
    {
        // LogCapture collects warnings while in scope. The message names the record and its UUID
        // without braces.
        const LogCapture log;
        f.board.chooseMenuEntry(1);
        QCOMPARE(log.texts(QtWarningMsg, u"ampwright.amp_views"_s),
            QStringList { u"The saved tone \"Broken\" (%1) does not read as a tone; not sent"_s.arg(
                broken.id.toString(QUuid::WithoutBraces)) });
    }
    // Choosing the broken row starts no send.
    QVERIFY(!f.board.isTransferBusy());
    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 0);

    f.board.chooseMenuEntry(2);
    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 1);
    QCOMPARE(f.amp->currentTone().meta.name, u"Sunday"_s);
    QCOMPARE(f.manager->currentTone()->userToneId, sunday.id);
    // Sent, it is the newest recent tone; its row sends the reference itself.
    QCOMPARE(f.menu().mid(5), (QStringList { u"[Recent]"_s, u"Sunday (waveform)"_s }));
    const ToneReference recent = f.recents.items().first();
    // Clearing the current tone first shows that the recent row brings back the exact reference.
    f.manager->setCurrentTone(std::nullopt);
    f.board.chooseMenuEntry(6);
    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 2);
    QCOMPARE(f.manager->currentTone(), recent);

    // "Manage Tones..." opens the manager.
    QCOMPARE(f.board.toneMenu()->entry(3)->kind, ToneMenuList::Kind::ManageTones);
    f.board.chooseMenuEntry(3);
    QVERIFY(f.board.showToneManager());
}

// The tone menu from the keyboard: the cursor starts on the first row that
// can be chosen, the arrows pass titles and the separator, Return chooses
// and asks the menu to close.
void TestBoardView::theMenuKeysMoveOverTheRowsThatCanBeChosen()
{
    Board f;
    QVERIFY(f.start());
    ToneMenuList &menu = *f.board.toneMenu();
    QSignalSpy closes(&f.board, &BoardView::toneMenuCloseRequested);
    // Nothing to choose: no cursor, and Return does nothing.
    menu.resetCursor();
    QCOMPARE(menu.cursor(), -1);
    // Return reports the key as not handled when nothing is chosen, but the arrows are still
    // taken.
    QVERIFY(!f.board.handleToneMenuKey(Qt::Key_Return));
    QVERIFY(f.board.handleToneMenuKey(Qt::Key_Down));
    QCOMPARE(menu.cursor(), -1);

    ZozavTonePayload payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
    payload.meta.name = u"Sunday"_s;
    f.storeTone(u"Sunday"_s, payload, u"Twin"_s);
    ToneReference recent;
    recent.id = u"cloud-1"_s;
    recent.name = u"Shared"_s;
    recent.image = ToneImage::category(AmpGainCategory::Crunch);
    recent.payload = payload;
    f.recents.record(recent);
    // [Stored], Sunday, Manage Tones..., ---, [Recent], Shared
    QCOMPARE(f.menu().size(), 6);
    menu.resetCursor();
    // Row 0 is a title, so the cursor starts on row 1.
    QCOMPARE(menu.cursor(), 1);

    struct Step
    {
        int key;
        int cursor;
    };
    // Rows: title 0, Sunday 1, Manage 2, separator 3, title 4, Shared 5. Up at row 1 stays put;
    // Down from 2 skips 3 and 4; Down at 5 stays put; Home and End go to the first and last rows
    // that can be chosen.
    for (const Step &step : { Step { Qt::Key_Up, 1 }, Step { Qt::Key_Down, 2 }, Step { Qt::Key_Down, 5 },
             Step { Qt::Key_Down, 5 }, Step { Qt::Key_Home, 1 }, Step { Qt::Key_End, 5 },
             Step { Qt::Key_Up, 2 } }) {
        QVERIFY(f.board.handleToneMenuKey(step.key));
        QCOMPARE(menu.cursor(), step.cursor);
    }
    // Keys the menu does not use return false and close nothing.
    QVERIFY(!f.board.handleToneMenuKey(Qt::Key_A));
    QCOMPARE(closes.count(), 0);

    // Return on "Manage Tones..." opens the manager and closes the menu.
    QVERIFY(f.board.handleToneMenuKey(Qt::Key_Return));
    QVERIFY(f.board.showToneManager());
    QCOMPARE(closes.count(), 1);
    f.board.setShowToneManager(false);

    // Space on the recent tone sends it.
    QVERIFY(f.board.handleToneMenuKey(Qt::Key_End));
    QVERIFY(f.board.handleToneMenuKey(Qt::Key_Space));
    QCOMPARE(closes.count(), 2);
    f.finishTransfer();
    QCOMPARE(f.tonesSent(), 1);
    QCOMPARE(f.amp->currentTone().meta.name, u"Sunday"_s);
}

void TestBoardView::menuWithoutSavedTonesAndWithEightRecents()
{
    Board f;
    QVERIFY(f.start());
    // The tester checks the menu model's signals and indexes stay consistent as rows change during
    // the test.
    QAbstractItemModelTester tester(
        f.board.toneMenu(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(f.menu(), (QStringList { u"[Recent]"_s, u"No recent tones"_s }));

    // Eight recents are recorded but only five show, newest first. Odd tones carry a URL image
    // with the Bass category and show guitars; even tones carry the HighGain category and show
    // bolt.fill.
    for (int i = 1; i <= 8; ++i) {
        ToneReference reference;
        reference.id = u"cloud-%1"_s.arg(i);
        reference.name = u"Tone %1"_s.arg(i);
        reference.image = i % 2
            ? ToneImage::url(u"https://example.test/%1.png"_s.arg(i), AmpGainCategory::Bass)
            : ToneImage::category(AmpGainCategory::HighGain);
        f.recents.record(reference);
    }
    QCOMPARE(f.menu(),
        (QStringList { u"[Recent]"_s, u"Tone 8 (bolt.fill)"_s, u"Tone 7 (guitars)"_s, u"Tone 6 (bolt.fill)"_s,
            u"Tone 5 (guitars)"_s, u"Tone 4 (bolt.fill)"_s }));

    // One stored tone adds the Stored title, its row, Manage Tones and a separator ahead of
    // Recent; a record under EVH shows bolt.fill.
    f.storeTone(u"Kept"_s, f.amp->currentTone(), u"EVH"_s);
    QCOMPARE(f.menu().mid(0, 5),
        (QStringList { u"[Stored on this computer]"_s, u"Kept (bolt.fill)"_s,
            u"Manage Tones... (slider.horizontal.3)"_s, u"---"_s, u"[Recent]"_s }));
}

// Names holding a directional override show between U+2068 and U+2069 in the
// header and the tone menu, so they cannot reorder what is around them; the
// records keep them.
void TestBoardView::namesThatReorderTextShowIsolated()
{
    Board f;
    QVERIFY(f.start());
    // The name is set directly on the manager's model.
    f.manager->ampToneModel()->setToneName(u"Lead \u202Eevil"_s);
    QCOMPARE(f.board.headerTitle(), u"\u2068Lead \u202Eevil\u2069"_s);
    QCOMPARE(f.manager->ampToneModel()->toneName(), u"Lead \u202Eevil"_s);

    f.storeTone(u"\u202BKept"_s, f.amp->currentTone(), u"EVH"_s);
    ToneReference reference;
    reference.id = u"cloud-1"_s;
    reference.name = u"Recent \u2066one"_s;
    reference.image = ToneImage::category(AmpGainCategory::HighGain);
    f.recents.record(reference);
    // The U+2066 inside the recent name is never closed, so its row ends with two U+2069: one for
    // that isolate and one for the outer wrapper.
    QCOMPARE(f.menu(),
        (QStringList { u"[Stored on this computer]"_s, u"\u2068\u202BKept\u2069 (bolt.fill)"_s,
            u"Manage Tones... (slider.horizontal.3)"_s, u"---"_s, u"[Recent]"_s,
            u"\u2068Recent \u2066one\u2069\u2069 (bolt.fill)"_s }));
    QCOMPARE(f.storedNames(), QStringList { u"\u202BKept"_s });
}

void TestBoardView::saveAndUndoFollowEveryTransferState()
{
    // seen gathers the transfer kinds met; combinations gathers each transfer state paired with
    // saved or unsaved.
    QSet<ToneTransferState::Kind> seen;
    QSet<QString> combinations;
    // Each model goes through its own steps (a Zozav 2 acknowledges every
    // block); both are slow enough here for every step to be seen.
    for (const auto &[id, name] :
        { std::pair(u"C0:FF:EE:00:00:02"_s, u"Zozav 2"_s), std::pair(BoardFixture::ampId, u"Zozav 40"_s) }) {
        Board f;
        if (id != BoardFixture::ampId)
            f.amp = f.central->addAmp(id, name)->amp();
        QVERIFY(f.start(id));
        // Slow replies and chunks stretch each step over many 10 ms ticks.
        f.amp->behaviour().responseDelay = 0.3;
        f.amp->behaviour().replyChunkInterval = 0.2;
        // Compares the board's busy state with the manager's at each tick. Busy dims the lower
        // area to 0.4 and disables it; a transfer in flight implies busy, but busy may last past
        // it.
        const auto check = [&] {
            const ToneTransferState transfer = f.manager->state().transfer;
            seen.insert(transfer.kind());
            // Busy through the transfer, and past it until the amp is seen
            // to hold the tone sent.
            const bool busy = f.manager->isToneSendUnderWay();
            QVERIFY(busy || !transfer.isTransferInFlight());
            QCOMPARE(f.board.isTransferBusy(), busy);
            QCOMPARE(f.board.lowerAreaOpacity(), busy ? 0.4 : 1.0);
            QCOMPARE(f.board.lowerAreaEnabled(), !busy);
            // Before a baseline exists there is nothing to compare the name against.
            if (f.model().baselineSlots().isEmpty())
                return;
            const QString held = f.model().toneName();
            // The name is set to the baseline name with and without a *, to check both cases at
            // the same moment. A case is skipped when the name alone does not decide it, then the
            // real name is restored.
            for (const bool unsaved : { true, false }) {
                f.model().setToneName(f.model().baselineToneName() + (unsaved ? u"*"_s : QString()));
                if (f.model().hasUnsavedChanges() != unsaved)
                    continue;
                const bool enabled = unsaved && !busy;
                QCOMPARE(f.board.canSaveOrUndo(), enabled);
                QCOMPARE(f.board.saveUndoOpacity(), enabled ? 1.0 : 0.3);
                QCOMPARE(f.board.hintOpacity(), enabled ? 1.0 : 0.0);
                combinations.insert(
                    u"%1 %2"_s.arg(transfer.description(), unsaved ? u"unsaved"_s : u"saved"_s));
            }
            f.model().setToneName(held);
        };
        // Steps the clock 10 ms at a time over the given seconds, checking after each step.
        const auto walk = [&](double seconds) {
            for (double t = 0; t < seconds; t += 0.01) {
                f.run(0.01);
                check();
            }
        };
        check();
        f.edit();
        f.board.undoToneChanges();
        check();
        walk(4.0);
        // A swap made on the amp is read again shortly: refreshing.
        f.amp->swapEffect(f.model().effectSlots().at(4).dspId, u"Phaser"_s);
        walk(2.0);
    }

    // (Waiting for the tone after the preset acknowledgement passes within
    // one message on these amps; it is busy like the other two sending steps.)
    for (const auto kind : { ToneTransferState::Kind::Idle, ToneTransferState::Kind::Sending,
             ToneTransferState::Kind::AwaitingPresetAck, ToneTransferState::Kind::Refreshing })
        QVERIFY2(seen.contains(kind), qPrintable(QVariant::fromValue(kind).toString()));
    // Both sending states must be seen with unsaved edits, where Save would otherwise be on.
    const QString all = combinations.values().join(u", "_s);
    QVERIFY2(combinations.contains(u"awaitingPresetAck unsaved"_s), qPrintable(all));
    QVERIFY2(combinations.contains(u"refreshing unsaved"_s), qPrintable(all));
}

// From the moment a tone is sent until the amp's chain with it has come
// back, the board stays dimmed and inert and the now-playing bar spins:
// the old chain never shows at full strength in between, whichever steps
// the amp's model goes through.
void TestBoardView::theOldChainStaysDimmedUntilTheSentToneArrives()
{
    QFETCH(QString, name);
    Board f;
    const QString id = u"C0:FF:EE:00:00:09"_s;
    // A fresh amp of the row's model at its own address.
    f.amp = f.central->addAmp(id, name)->amp();
    QVERIFY(f.start(id));
    NowPlayingBar bar;
    bar.start(f.environment);
    // A variant of the current tone named Glass Lead. The chain must not hold it yet, or the loop
    // below would check nothing.
    const ZozavTonePayload tone = ToneSendHelpers::variantTone(f.amp->currentTone(), u"Glass Lead"_s, 0.375f);
    QVERIFY(!ToneSendHelpers::chainHoldsTone(f.model().effectSlots(), tone));

    QSignalSpy underWay(f.manager.get(), &ZozavBLEManager::toneSendUnderWayChanged);
    f.manager->sendTone(tone, ToneSendHelpers::cloudReference(tone));
    QVERIFY(f.manager->isToneSendUnderWay());
    double elapsed = 0;
    // Runs until the chain holds the tone or 8 simulated seconds pass. On every tick the board
    // must be dimmed and disabled, with Save and Undo off and the bar spinning.
    while (!ToneSendHelpers::chainHoldsTone(f.model().effectSlots(), tone) && elapsed < 8) {
        const QString at
            = u"%1 s after the send, %2"_s.arg(elapsed).arg(f.manager->state().transfer.description());
        QVERIFY2(f.board.lowerAreaOpacity() < 1 && !f.board.lowerAreaEnabled(), qPrintable(at));
        QVERIFY2(!f.board.canSaveOrUndo(), qPrintable(at));
        QVERIFY2(bar.showsProgress() && !bar.showsCurrentToneLabel(), qPrintable(at));
        f.run(0.01);
        elapsed += 0.01;
    }
    // Fails if 8 s passed without the tone arriving.
    QVERIFY(ToneSendHelpers::chainHoldsTone(f.model().effectSlots(), tone));
    // One more second lets the send be marked finished after the chain arrives.
    f.run(1.0);
    QCOMPARE(f.board.lowerAreaOpacity(), 1.0);
    QVERIFY(f.board.lowerAreaEnabled());
    QVERIFY(!bar.showsProgress());
    QVERIFY(bar.showsCurrentToneLabel());
    // Told once as the send began and once as it ended.
    QVERIFY(!f.manager->isToneSendUnderWay());
    QCOMPARE(underWay.count(), 2);
}

void TestBoardView::ampIcon_data()
{
    QTest::addColumn<QString>("amp");
    QTest::addColumn<QString>("icon");
    // The icon follows the amp's gain category; "_missing.amp" and ids the catalogue does not know
    // fall back to guitars.
    QTest::newRow("high gain") << u"AmericanHighGain"_s << u"bolt.fill"_s;
    QTest::newRow("clean") << u"Twin"_s << u"waveform"_s;
    QTest::newRow("bass") << u"GK800"_s << u"speaker.wave.3.fill"_s;
    QTest::newRow("no amp in the chain") << u"_missing.amp"_s << u"guitars"_s;
    QTest::newRow("not in the catalogue") << u"SomeAmp"_s << u"guitars"_s;
}

void TestBoardView::ampIcon()
{
    QFETCH(QString, amp);
    QFETCH(QString, icon);
    Board f;
    QVERIFY(f.start());
    QList<AmpToneModel::EffectSlot> chain = f.model().effectSlots();
    // Only slot 3's dspId changes, in the model alone.
    chain[3].dspId = amp;
    f.model().setEffectSlots(chain);
    QCOMPARE(f.board.ampIcon(), icon);

    // An empty chain also shows guitars and has no slots.
    f.model().setEffectSlots({});
    QCOMPARE(f.board.ampIcon(), u"guitars"_s);
    QCOMPARE(f.board.slotCount(), 0);
}

void TestBoardView::chainPills()
{
    Board f;
    QVERIFY(f.start());
    QAbstractItemModelTester tester(
        f.board.chainPills(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto labels = [&] {
        QStringList result;
        for (const ChainSlotList::Row &pill : f.board.chainPills()->rows())
            result << pill.label + (pill.on ? u"*"_s : QString());
        return result;
    };
    // Labels by position: Mod, at index 4, is the one effect off in the default chain.
    QCOMPARE(labels(),
        (QStringList {
            u"Noisegate*"_s, u"Comp*"_s, u"Drive*"_s, u"Amp*"_s, u"Mod"_s, u"Delay*"_s, u"Reverb*"_s }));
    const Theme &theme = f.environment.theme();
    QCOMPARE(f.board.chainPills()->rows().at(0).dotColor, theme.statusOn());
    QCOMPARE(f.board.chainPills()->rows().at(4).dotColor, theme.statusOff());
    // Only the final pill has last set.
    QVERIFY(f.board.chainPills()->rows().last().last);

    // The gate is drawn off while the setting disables it.
    QSignalSpy changes(f.board.chainPills(), &QAbstractItemModel::dataChanged);
    // The setting draws the gate off, with the off dot colour, in one dataChanged signal.
    f.userSettings.setDisableNoiseGate(true);
    QCOMPARE(labels().first(), u"Noisegate"_s);
    QCOMPARE(f.board.chainPills()->rows().at(0).dotColor, theme.statusOff());
    QCOMPARE(changes.count(), 1);
    f.userSettings.setDisableNoiseGate(false);
    QCOMPARE(labels().first(), u"Noisegate*"_s);

    // Past the seventh position, a pill takes the noise gate's category.
    QList<AmpToneModel::EffectSlot> chain = f.model().effectSlots();
    chain.append(chain.at(5));
    f.model().setEffectSlots(chain);
    QCOMPARE(labels().last(), u"Noisegate*"_s);
    QVERIFY(!f.board.chainPills()->rows().at(6).last);
}

void TestBoardView::pillTapsExpandOneCard()
{
    Board f;
    QVERIFY(f.start());
    QSignalSpy scrolls(&f.board, &BoardView::scrollToSlotRequested);
    const auto selected = [&] {
        QList<int> result;
        for (const ChainSlotList::Row &pill : f.board.chainPills()->rows()) {
            if (pill.selected)
                result << pill.position;
        }
        return result;
    };
    // -1 means no card is expanded.
    QCOMPARE(f.board.expandedSlotIndex(), -1);
    // toggleSlot on a collapsed card expands only that card; on the expanded card it collapses
    // them all.
    f.board.toggleSlot(2);
    QCOMPARE(f.board.expandedSlotIndex(), 2);
    QCOMPARE(selected(), QList<int> { 2 });
    f.board.toggleSlot(5);
    QCOMPARE(selected(), QList<int> { 5 });
    f.board.toggleSlot(5);
    QCOMPARE(f.board.expandedSlotIndex(), -1);
    QVERIFY(selected().isEmpty());
    // A card's own control: true expands it, false collapses all.
    f.board.setSlotExpanded(4, true);
    QCOMPARE(f.board.expandedSlotIndex(), 4);
    f.board.setSlotExpanded(4, false);
    QCOMPARE(f.board.expandedSlotIndex(), -1);
    // Each expansion scrolls its card up; a collapse scrolls nothing.
    QCOMPARE(scrolls.count(), 3);
    // The scrolls were for 2, 5 and 4, and the collapses emitted none.
    QCOMPARE(scrolls.at(0).at(0).toInt(), 2);
    QCOMPARE(scrolls.at(2).at(0).toInt(), 4);
}

QTEST_MAIN(TestBoardView)
#include "tst_boardview.moc"
