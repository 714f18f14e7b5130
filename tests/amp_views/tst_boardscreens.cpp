// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The board and its sheets drawn through the view harness, in light and
// dark and in two themes, each grabbed to build/screenshots/amp_views/;
// each face also checks the texts it shows.
#include "BoardFixture.h"
#include "BoardView.h"
#include "MarkingTranslator.h"
#include "OtherProgramLock.h"
#include "ScreenSuite.h"
#include "ShownScreen.h"
#include "ToneManagerSheet.h"
#include "ViewHarness.h"

#include <QFile>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

// Imports the statically linked QML plugin so its types resolve when the harness loads
// BoardView.qml.
Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

// One size for every board grab, so screenshots of different faces and themes line up.
const QSize boardSize(760, 600);

// Pairs a BoardFixture with the view harness; show() must succeed before board is used, since it
// stays null until then.
struct BoardScreen : ShownScreen<BoardFixture>
{
    BoardView *board = nullptr;

    BoardScreen()
        : ShownScreen(u"amp_views"_s)
    {
    }
    bool show()
    {
        // Connecting first means the board opens on the amp's read tone ("40 Lead") rather than an
        // empty one.
        if (!fixture.connect())
            return false;
        QQuickItem *view = harness.show(u"BoardView.qml"_s,
            { { u"recentTones"_s, QVariant::fromValue(&fixture.recents) } }, boardSize, 0);
        // The board's view model is reached through the root item's viewModel property; a failed
        // load leaves board null and show() returns false.
        board = view ? view->property("viewModel").value<BoardView *>() : nullptr;
        return board != nullptr;
    }
    // Advances virtual time for the amp first, then gives the harness real milliseconds to redraw
    // what changed.
    void run(double seconds, int settleMs = 120)
    {
        fixture.run(seconds);
        harness.settle(settleMs);
    }
    void save(const QString &name, AmpGainCategory category, const QString &amp)
    {
        // Advanced a second per save so that tones stored one after another do not read the same
        // time from the clock.
        fixture.clock.advance(1);
        // A copy of the amp's current tone under the new name, so each saved tone holds a real
        // payload.
        ZozavTonePayload payload = fixture.amp->currentTone();
        payload.meta.name = name;
        Result<UserTone> tone = UserTone::create(name, payload, amp, fixture.clock);
        // A failed create or insert ends the whole run, since the texts checked later depend on
        // the tone being stored.
        if (!tone || !fixture.store.insert(*tone))
            qFatal("the tone was not stored");
        Q_UNUSED(category);
    }
};

} // namespace

class TestBoardScreens : public ScreenSuite
{
    Q_OBJECT

public:
    TestBoardScreens()
        : ScreenSuite(ScreenAppearance::WithThemes)
    {
    }

private slots:

    void idleWithACardExpanded();
    void pillsFitTheTextsTheyShow();
    void unsavedAndSending();
    void refusedSave();
    void naming();
    void toneMenu();
    void ampPicker();
    void toneManager();
    void toneManagerSaysWhatWentWrong();
};

void TestBoardScreens::idleWithACardExpanded()
{
    BoardScreen s;
    QVERIFY(s.show());
    // A freshly connected board has no unsaved edits, so the save hint is absent.
    QVERIFY(s.shows({ u"40 Lead"_s, u"New Tone"_s, u"Noisegate"_s, u"Reverb"_s, u"American High Gain"_s }));
    QVERIFY(s.hides(u"Press Ctrl+S to save your changes"_s));
    // ON and OFF pills alike in width, so the effects' names line up.
    const QStringList texts = s.harness.visibleTexts();
    QVERIFY(texts.contains(u"ON"_s) && texts.contains(u"OFF"_s));
    // Widths of the visible pills only; exactly one entry means every shown ON and OFF pill has
    // the same width.
    QSet<qreal> pillWidths;
    for (int slot = 0; slot < s.board->slotCount(); ++slot) {
        QQuickItem *card = s.harness.findItem(u"slotCard"_s + QString::number(slot));
        QQuickItem *pill = card ? ViewHarness::findItem(card, u"onOffPill"_s) : nullptr;
        QVERIFY(pill);
        if (pill->isVisible())
            pillWidths.insert(pill->width());
    }
    QCOMPARE(pillWidths.size(), 1);
    // Expanding slot 3's card brings up its "Effect" text; the 500 ms settle lets the card open
    // before the check and grab.
    s.board->toggleSlot(3);
    s.harness.settle(500);
    QVERIFY(s.shows({ u"Effect"_s }));
    QVERIFY(!s.harness.grab(u"board-idle-expanded"_s).isEmpty());
}

// Translated, ON and OFF take the width of the wider of their own texts,
// not of the untranslated "OFF": every pill holds its text, and all of them
// stay alike in width.
void TestBoardScreens::pillsFitTheTextsTheyShow()
{
    // Installed before the board is shown so the QML picks up the marked texts when it loads; the
    // scope guard removes it even when a QVERIFY returns early.
    MarkingTranslator marking;
    QVERIFY(QCoreApplication::installTranslator(&marking));
    const auto removal = qScopeGuard([&marking] { QCoreApplication::removeTranslator(&marking); });
    BoardScreen s;
    QVERIFY(s.show());
    // The translator wraps each text in guillemets, so «OFF» is wider than "OFF" and would
    // overflow a pill sized for the untranslated text.
    QVERIFY(s.shows({ u"\u00ABON\u00BB"_s, u"\u00ABOFF\u00BB"_s }));
    QSet<qreal> pillWidths;
    for (int slot = 0; slot < s.board->slotCount(); ++slot) {
        QQuickItem *card = s.harness.findItem(u"slotCard"_s + QString::number(slot));
        QQuickItem *pill = card ? ViewHarness::findItem(card, u"onOffPill"_s) : nullptr;
        QQuickItem *text = pill ? ViewHarness::findItem(pill, u"onOffText"_s) : nullptr;
        // A null pill also leaves text null, so this one check covers the card, the pill and the
        // text.
        QVERIFY(text);
        if (!pill->isVisible())
            continue;
        pillWidths.insert(pill->width());
        const QString shown = text->property("text").toString();
        // A text narrower than its implicit width would be cut off inside its pill.
        QVERIFY2(text->width() >= text->implicitWidth(),
            qPrintable(u"%1 needs %2 px, has %3"_s.arg(shown).arg(text->implicitWidth()).arg(text->width())));
    }
    QCOMPARE(pillWidths.size(), 1);
    QVERIFY(!s.harness.grab(u"board-pills-translated"_s).isEmpty());
}

void TestBoardScreens::unsavedAndSending()
{
    BoardScreen s;
    QVERIFY(s.show());
    // One parameter edit is enough to make the tone unsaved and enable the save button.
    s.fixture.manager->setParameter(u"AmericanHighGain"_s, 0, 0.2f);
    s.harness.settle(300);
    QVERIFY(s.shows({ u"Press Ctrl+S to save your changes"_s }));
    QVERIFY(s.harness.findItem(u"saveToneButton"_s)->isEnabled());
    // The hint has a strip of its own under the cards: the last card,
    // scrolled to the end, lies wholly above it.
    const auto sceneRect = [](const QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    QQuickItem *slotList = s.harness.findItem(u"slotList"_s);
    QQuickItem *hint = s.harness.findItem(u"saveHint"_s);
    QVERIFY(slotList && hint);
    // Scrolls to the end: contentY is contentHeight minus the view's height, clamped at 0 when all
    // cards already fit.
    slotList->setProperty(
        "contentY", std::max(0.0, slotList->property("contentHeight").toReal() - slotList->height()));
    s.harness.settle(100);
    QVERIFY(!sceneRect(hint).intersects(sceneRect(slotList)));
    QVERIFY(sceneRect(s.harness.findItem(u"slotCard6"_s)).bottom() <= sceneRect(hint).top());
    QVERIFY(!s.harness.grab(u"board-unsaved"_s).isEmpty());

    // A two-second answer delay keeps the undo's transfer in flight 0.1 s later, so the sending
    // face can be caught and grabbed.
    s.fixture.amp->behaviour().responseDelay = 2.0;
    s.board->undoToneChanges();
    s.run(0.1, 300);
    QVERIFY(s.board->isTransferBusy());
    QVERIFY(s.shows({ u"Sending…"_s }));
    // While sending, "Sending…" takes the place of the tone name, and undo is disabled until the
    // transfer ends.
    QVERIFY(s.hides(u"40 Lead"_s));
    QVERIFY(!s.harness.findItem(u"undoButton"_s)->isEnabled());
    QVERIFY(!s.harness.grab(u"board-sending"_s).isEmpty());
}

void TestBoardScreens::refusedSave()
{
    BoardScreen s;
    QVERIFY(s.show());
    s.fixture.manager->setParameter(u"AmericanHighGain"_s, 0, 0.2f);
    // Closing the store makes the save fail; each ignoreMessage both silences and requires the
    // warning it names.
    s.fixture.store.close();
    s.harness.settle(300);
    QTest::ignoreMessage(QtWarningMsg, "saved tones: The saved tones are not open.");
    QTest::ignoreMessage(QtWarningMsg, "the tone was not saved: The saved tones are not open.");
    ViewHarness::click(s.harness.findItem(u"saveToneButton"_s));
    s.harness.settle(300);
    const QString refused = u"Your changes were not saved. The saved tones are not open."_s;
    // The save hint is still shown after the refusal: the edits are kept, not dropped.
    QVERIFY(s.shows({ refused, u"Press Ctrl+S to save your changes"_s }));
    QVERIFY(!s.harness.grab(u"board-refused-save"_s).isEmpty());
    // Closing the banner removes the refusal text while the rest of the board stays as it was.
    ViewHarness::click(s.harness.findItem(u"errorBannerClose"_s));
    s.harness.settle(300);
    QVERIFY(s.hides(refused));
}

void TestBoardScreens::naming()
{
    BoardScreen s;
    QVERIFY(s.show());
    // A new tone built for Twin starts out unsaved, so Save, Discard and the hint appear and "New
    // Tone" gives way.
    s.board->createNewTone(u"Twin"_s);
    s.fixture.finishTransfer();
    s.harness.settle(500);
    QVERIFY(s.shows({ u"Save"_s, u"Discard"_s, u"Press Ctrl+S to save your changes"_s, u"Black Duo"_s }));
    QVERIFY(s.hides(u"New Tone"_s));
    s.board->setToneName(u"Clean Slate"_s);
    s.harness.settle();
    QVERIFY(!s.harness.grab(u"board-naming"_s).isEmpty());
}

void TestBoardScreens::toneMenu()
{
    BoardScreen s;
    // Stored before show() so the menu lists them from the start; the markup in the second name
    // must appear literally, not as bold.
    s.save(u"Sunday Clean"_s, AmpGainCategory::Clean, u"Twin"_s);
    s.save(u"Stage <b>Crunch</b>"_s, AmpGainCategory::Crunch, u"Plexi"_s);
    QVERIFY(s.show());
    ToneReference recent;
    recent.id = u"cloud-1"_s;
    recent.name = u"Shared Lead"_s;
    // A recent tone with only an id, a name and an image URL still appears under "Recent".
    recent.image = ToneImage::url(u"https://example.test/1.png"_s, AmpGainCategory::HighGain);
    s.fixture.recents.record(recent);
    QQuickItem *button = s.harness.findItem(u"toneMenuButton"_s);
    QVERIFY(button);
    ViewHarness::click(button);
    s.harness.settle(400);
    QVERIFY(s.shows({ u"Stored on this computer"_s, u"Sunday Clean"_s, u"Stage <b>Crunch</b>"_s,
        u"Manage Tones..."_s, u"Recent"_s, u"Shared Lead"_s }));
    QVERIFY(!s.harness.grab(u"board-tone-menu"_s).isEmpty());
}

void TestBoardScreens::ampPicker()
{
    BoardScreen s;
    QVERIFY(s.show());
    ViewHarness::click(s.harness.findItem(u"newToneButton"_s));
    s.harness.settle(500);
    // The new-tone button opens the amp picker instead of creating a tone straight away.
    QVERIFY(s.board->showAmpPicker());
    QVERIFY(s.shows({ u"Choose an Amp"_s, u"Clean"_s, u"Silver 120"_s, u"Crunch"_s, u"Match DC"_s }));
    QVERIFY(!s.harness.grab(u"amp-picker"_s).isEmpty());

    // A row sends the new tone and the sheet goes.
    QQuickItem *row = s.harness.findItem(u"ampRow-Twin"_s);
    QVERIFY(row);
    ViewHarness::click(row);
    s.harness.settle(400);
    QVERIFY(!s.board->showAmpPicker());
    QVERIFY(s.board->isCreatingTone());
    // Clicking the Twin row closes the picker and starts creating a tone for that amp.
    QCOMPARE(s.board->creationAmpDspId(), u"Twin"_s);
    QVERIFY(s.hides(u"Choose an Amp"_s));
}

void TestBoardScreens::toneManager()
{
    BoardScreen s;
    QVERIFY(s.show());
    s.board->openToneManager();
    s.harness.settle(500);
    // The store starts empty, so the sheet shows its empty-state text.
    QVERIFY(s.shows({ u"My Tones"_s, u"Done"_s, u"No saved tones"_s }));
    QVERIFY(!s.harness.grab(u"tone-manager-empty"_s).isEmpty());

    // Saved while the sheet is open: the listing updates without reopening, each name shown with
    // its category.
    s.save(u"Sunday Clean"_s, AmpGainCategory::Clean, u"Twin"_s);
    s.save(u"Stage Crunch"_s, AmpGainCategory::Crunch, u"Plexi"_s);
    s.save(u"Low End"_s, AmpGainCategory::Bass, u"GK800"_s);
    s.harness.settle(300);
    QVERIFY(
        s.shows({ u"Low End"_s, u"Bass"_s, u"Stage Crunch"_s, u"Crunch"_s, u"Sunday Clean"_s, u"Clean"_s }));
    QVERIFY(s.hides(u"No saved tones"_s));
    QVERIFY(!s.harness.grab(u"tone-manager-listing"_s).isEmpty());

    QQuickItem *sheetItem = s.harness.findItem(u"toneManager"_s);
    QVERIFY(sheetItem);
    auto *sheet = sheetItem->property("viewModel").value<ToneManagerSheet *>();
    QVERIFY(sheet);
    // Row 1 holds "Stage Crunch", as renameText() confirms, and that row shows its rename field.
    sheet->startRename(1);
    s.harness.settle(300);
    QCOMPARE(sheet->renameText(), u"Stage Crunch"_s);
    QVERIFY(s.shows({ u"Save"_s, u"Cancel"_s }));
    QVERIFY(ViewHarness::findItem(s.harness.findItem(u"toneRow1"_s), u"renameField"_s)->isVisible());
    QVERIFY(!s.harness.grab(u"tone-manager-renaming"_s).isEmpty());

    // Save is the rename's default: filled with the accent, unlike Cancel,
    // and Return in the field saves.
    QQuickItem *row = s.harness.findItem(u"toneRow1"_s);
    const auto face = [row](const QString &button) {
        QQuickItem *item = ViewHarness::findItem(row, button);
        QQuickItem *background = item ? item->property("background").value<QQuickItem *>() : nullptr;
        return background ? background->property("color").value<QColor>().rgba() : QRgb();
    };
    const QRgb accent = s.fixture.environment.theme().accent().rgba();
    QCOMPARE(face(u"renameSaveButton"_s), accent);
    QVERIFY(face(u"renameCancelButton"_s) != accent);
    // The field has focus, so the typed characters append to the prefilled name and Return commits
    // it as "Stage Crunch Two".
    QVERIFY(ViewHarness::findItem(row, u"renameField"_s)->hasActiveFocus());
    for (const char c : { ' ', 'T', 'w', 'o' })
        QTest::keyClick(s.harness.window(), c);
    QTest::keyClick(s.harness.window(), Qt::Key_Return);
    s.harness.settle(200);
    QVERIFY(!sheet->isRenaming());
    QVERIFY(s.shows({ u"Stage Crunch Two"_s }));

    ViewHarness::click(s.harness.findItem(u"doneButton"_s));
    s.harness.settle(300);
    // Done closes the sheet, and its title is no longer shown.
    QVERIFY(!s.board->showToneManager());
    QVERIFY(s.hides(u"My Tones"_s));
}

// A rename refused while another program holds the file, and a file that
// could not be opened at all.
void TestBoardScreens::toneManagerSaysWhatWentWrong()
{
    BoardScreen s;
    QVERIFY(s.show());
    s.save(u"Sunday Clean"_s, AmpGainCategory::Clean, u"Twin"_s);
    s.save(u"Stage Crunch"_s, AmpGainCategory::Crunch, u"Plexi"_s);
    s.board->openToneManager();
    s.harness.settle(500);
    auto *sheet = s.harness.findItem(u"toneManager"_s)->property("viewModel").value<ToneManagerSheet *>();
    QVERIFY(sheet);
    {
        // Holds a write lock on the database file for this block only, so the rename fails while
        // it lasts and later steps are not blocked.
        OtherProgramLock other(s.fixture.store.databasePath(), OtherProgramLock::Writes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"database is locked"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"the tone was not renamed"_s));
        sheet->startRename(0);
        sheet->setRenameText(u"Stage Crunch Two"_s);
        sheet->commitRename();
        s.harness.settle(300);
    }
    const QString refused
        = u"\u201cStage Crunch\u201d was not renamed. Another program is using the saved tones file."_s;
    // The refusal names the tone by its old name, which stays in the list because the rename was
    // not applied.
    QVERIFY(s.shows({ refused, u"Stage Crunch"_s }));
    QVERIFY(!s.harness.grab(u"tone-manager-refused-rename"_s).isEmpty());

    // The file damaged under the store: the sheet says so, and where it is.
    s.fixture.store.close();
    {
        QFile file(s.fixture.store.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Overwriting the whole file with repeated text leaves nothing the store can read, so
        // open() fails.
        file.write(QByteArray("These are not the tones you are looking for. ").repeated(200));
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"file is not a database"_s));
    QVERIFY(!s.fixture.store.open());
    s.harness.settle(300);
    // The sheet shows the store's own unavailable text, which says where the file is.
    QVERIFY(s.shows({ s.fixture.store.unavailableText() }));
    QVERIFY(!s.harness.grab(u"tone-manager-unavailable"_s).isEmpty());
}

QTEST_MAIN(TestBoardScreens)
#include "tst_boardscreens.moc"
