// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone grid: its sections per source, the rows of cards for a width,
// the highlight of the amp's current tone, the page's first card reporting
// the page, sending and favouriting saved tones, the refresh button, and
// "Export as JSON" with its file dialog and writer.
#include "CloudToneImage.h"
#include "LogCapture.h"
#include "OtherProgramLock.h"
#include "ToneBrowserFixture.h"
#include "ToneCard.h"
#include "ToneExportDialog.h"
#include "ToneFileWriter.h"
#include "ToneThumbnail.h"
#include "TonesGridContent.h"
#include "TonesGridCursor.h"
#include "UserToneCard.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Outcome = ToneJsonExport::Outcome;
using Kind = TonesGridRows::Kind;

namespace {
// Answers the save dialog as a test says, and remembers what it was asked.
class FakeExportDialog final : public ToneExportDialog
{
public:
    std::optional<QString> answer;
    bool replace = false;
    QStringList suggested;
    QStringList askedToReplace;

    std::optional<QString> chooseFile(const QString &suggestedName) override
    {
        suggested.append(suggestedName);
        return answer;
    }
    bool confirmReplace(const QString &path) override
    {
        askedToReplace.append(path);
        return replace;
    }
};

// The application's writer, whose write stops half-way as a full disk would.
class HalfWriteSaveFile final : public SaveFileToneWriter
{
protected:
    qint64 writeBytes(QIODevice &file, const QByteArray &bytes) override
    {
        file.write(bytes.left(bytes.size() / 2));
        return -1;
    }
};

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QList<int> kinds(const TonesGridRows &rows)
{
    QList<int> result;
    for (const TonesGridRows::Row &row : rows.rows())
        result.append(int(row.kind));
    return result;
}

QList<TonesGridRows::Card> cards(const TonesGridRows &rows)
{
    QList<TonesGridRows::Card> result;
    for (const TonesGridRows::Row &row : rows.rows())
        result.append(row.cards);
    return result;
}

// The tones of the cards marked by `mark` (selected, or under the cursor).
QStringList markedCards(const TonesGridRows &rows, bool TonesGridRows::Card::*mark)
{
    QStringList ids;
    for (const TonesGridRows::Card &card : cards(rows)) {
        if (card.*mark)
            ids.append(card.toneId);
    }
    return ids;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestTonesGrid : public QObject
{
    Q_OBJECT

private slots:
    void sectionsPerSource_data();
    void sectionsPerSource();
    void rowsFollowTheWidth_data();
    void rowsFollowTheWidth();
    void highlightsTheAmpsCurrentTone();
    void theCursorMovesOverTheCards_data();
    void theCursorMovesOverTheCards();
    void theKeyboardSendsTheToneUnderTheCursor();
    void theCursorStartsOnTheFirstCard();
    void aCardBeingFetchedToSendShowsBusy();
    void aLikeRedrawsItsCardAtOnce();
    void onlyThePagesFirstCardReportsThePage();
    void aPictureLetGoIsReadAgainFromItsFile();
    void undecodableSavedToneSendsAndExportsNothing();
    void aClickThatSendsNothingSaysWhy_data();
    void aClickThatSendsNothingSaysWhy();
    void aNameThatReordersTextIsIsolatedInTheMessage_data();
    void aNameThatReordersTextIsIsolatedInTheMessage();
    void infoOpensTheSavedToneOnlyWhenOffered();
    void favouriteToggleKeepsARenameMadeMeanwhile();
    void aHeartTheStoreRefusesSaysWhy();
    void refreshTurnsOnceAndIgnoresClicksWhileLoading();
    void suggestedFileName_data();
    void suggestedFileName();
    void exportWritesSortedPrettyJson();
    void exportCancelledWritesNothing();
    void exportAsksBeforeReplacingWhenItAddedTheSuffix();
    void failedWriteLeavesTheOldFile();
};

void TestTonesGrid::sectionsPerSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("showsLocalTones");
    QTest::addColumn<bool>("cloudItems");
    QTest::addColumn<QList<int>>("rowKinds");
    QTest::addColumn<QString>("localTitle");
    QTest::addColumn<bool>("manageButton");
    QTest::addColumn<bool>("pagination");
    const int local = Kind::LocalHeader, cloud = Kind::CloudHeader, row = Kind::CardRow;
    QTest::newRow("browse") << int(ToneSource::Browse) << false << true
                            << QList<int> { row, row, row, row, row } << u"My Tones"_s << false << true;
    QTest::newRow("my tones with uploads")
        << int(ToneSource::MyTones) << true << true
        << QList<int> { local, row, cloud, row, row, row, row, row } << u"My Tones"_s << true << true;
    QTest::newRow("my tones, saved only") << int(ToneSource::MyTones) << true << false
                                          << QList<int> { local, row } << u"My Tones"_s << true << false;
    QTest::newRow("favorites") << int(ToneSource::Favorites) << true << false << QList<int> { local, row }
                               << u"Favorites"_s << false << false;
    QTest::newRow("recent") << int(ToneSource::Recent) << true << false << QList<int> { local, row }
                            << u"My Tones"_s << false << false;
}

void TestTonesGrid::sectionsPerSource()
{
    QFETCH(int, source);
    QFETCH(bool, showsLocalTones);
    QFETCH(bool, cloudItems);
    QFETCH(QList<int>, rowKinds);
    QFETCH(QString, localTitle);
    QFETCH(bool, manageButton);
    QFETCH(bool, pagination);
    ToneBrowserFixture f;
    QVERIFY(f.start());
    const QList<CloudTone> page = f.store->tones();
    const UserTone lead = f.saveTone(u"Lead"_s, true);
    const UserTone rhythm = f.saveTone(u"Rhythm"_s);
    f.switchTo(ToneSource::Value(source));
    QVERIFY(f.settle());
    if (!cloudItems) {
        f.store->cancelTasks();
        f.write().setTones({});
        f.write().setIsLoading(false);
        f.write().setError(std::nullopt);
    }

    TonesGridContent grid;
    QAbstractItemModelTester tester(grid.rows());
    grid.setAvailableWidth(4 * 240 + 3 * 18); // four columns
    grid.start(f.environment);
    grid.setItems(cloudItems ? page : QList<CloudTone>());
    grid.setShowsLocalTones(showsLocalTones);
    grid.setUserTones({ rhythm, lead });
    grid.setFavoritedUserTones({ lead });
    QCOMPARE(kinds(*grid.rows()), rowKinds);
    QCOMPARE(grid.localSectionTitle(), localTitle);
    QCOMPARE(grid.showsManageButton(), manageButton);
    QCOMPARE(grid.showsPagination(), pagination);
    if (showsLocalTones) {
        // Favorites shows the favourites; the others the list handed in.
        const QList<TonesGridRows::Card> first = grid.rows()->rows().at(1).cards;
        QCOMPARE(first.size(), source == int(ToneSource::Favorites) ? 1 : 2);
        QVERIFY(first.constFirst().local);
    }
    // The page bar stays while a load runs or after an error, off Recent.
    f.write().setError(u"Invalid server response"_s);
    QTest::qWait(0);
    QCOMPARE(grid.showsPagination(), source != int(ToneSource::Recent));
}

void TestTonesGrid::rowsFollowTheWidth_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("cardWidth");
    QTest::addColumn<int>("cardRows");
    QTest::newRow("narrower than a card") << qreal(200) << 1 << qreal(200) << 3;
    QTest::newRow("one card") << qreal(250) << 1 << qreal(250) << 3;
    QTest::newRow("one card, room to spare") << qreal(497) << 1 << qreal(260) << 3;
    QTest::newRow("two cards") << qreal(498) << 2 << qreal(240) << 2;
    QTest::newRow("three cards") << qreal(800) << 3 << qreal(254.666666666666667) << 1;
}

void TestTonesGrid::rowsFollowTheWidth()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QFETCH(qreal, cardWidth);
    QFETCH(int, cardRows);
    ToneBrowserFixture f;
    QVERIFY(f.start());
    TonesGridContent grid;
    QAbstractItemModelTester tester(grid.rows());
    grid.start(f.environment);
    grid.setItems(f.store->tones().mid(0, 3));
    QSignalSpy reset(grid.rows(), &QAbstractItemModel::modelReset);
    grid.setAvailableWidth(width);
    QCOMPARE(grid.columnCount(), columns);
    QCOMPARE(grid.cardWidth(), cardWidth);
    QCOMPARE(grid.rows()->rowCount(), cardRows);
    QCOMPARE(cards(*grid.rows()).size(), 3);
    // Only a new column count lays the rows out again.
    const int resets = int(reset.count());
    grid.setAvailableWidth(width + 0.5);
    QCOMPARE(int(reset.count()), grid.columnCount() == columns ? resets : resets + 1);
}

void TestTonesGrid::highlightsTheAmpsCurrentTone()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    QVERIFY(f.connectAmp());
    const UserTone lead = f.saveTone(u"Lead"_s);
    TonesGridContent grid;
    QAbstractItemModelTester tester(grid.rows());
    grid.setAvailableWidth(1000);
    grid.start(f.environment);
    grid.setItems(f.store->tones());
    grid.setShowsLocalTones(true);
    grid.setUserTones({ lead });
    const auto selected = [&] { return markedCards(*grid.rows(), &TonesGridRows::Card::selected); };
    QVERIFY(selected().isEmpty());

    // A cloud send: its card only, and it is recorded as recent.
    const QString cloudId = f.store->tones().at(2).id;
    QSignalSpy rowChanged(grid.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid.rows(), &QAbstractItemModel::modelReset);
    grid.sendCloudTone(2);
    QTRY_COMPARE(selected(), QStringList { cloudId });
    QVERIFY(rowChanged.count() >= 1);
    QCOMPARE(f.recentTones.items().constFirst().cloudToneId, std::optional(cloudId));

    // A saved send: its card only.
    f.run(2.0);
    QVERIFY(grid.sendUserTone(uuidText(lead.id)));
    QTRY_COMPARE(selected(), QStringList { uuidText(lead.id) });
    QCOMPARE(f.recentTones.items().constFirst().userToneId, std::optional(lead.id));
    QCOMPARE(f.manager->currentTone()->id, u"local-"_s + uuidText(lead.id).toUpper());
    // A new highlight changes rows in place; the cards on screen stay.
    QCOMPARE(reset.count(), 0);
}

namespace {

// Rows as the grid lays them out: a header, then cards `per row`, for the
// sections given (the saved tones' keys first).
QList<TonesGridRows::Row> layout(const QStringList &local, const QStringList &cloud, int perRow)
{
    QList<TonesGridRows::Row> rows;
    const auto section = [&](TonesGridRows::Kind header, const QStringList &ids, bool isLocal) {
        if (ids.isEmpty())
            return;
        rows.append(TonesGridRows::Row { header, {} });
        for (qsizetype start = 0; start < ids.size(); start += perRow) {
            TonesGridRows::Row row;
            for (qsizetype i = start; i < std::min(ids.size(), start + perRow); ++i) {
                TonesGridRows::Card card;
                card.local = isLocal;
                card.toneId = ids[i];
                card.index = int(i);
                row.cards.append(card);
            }
            rows.append(row);
        }
    };
    section(TonesGridRows::LocalHeader, local, true);
    section(TonesGridRows::CloudHeader, cloud, false);
    return rows;
}

} // namespace

void TestTonesGrid::theCursorMovesOverTheCards_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    // Saved: L1 L2 L3 | L4      ToneShare: C1 C2 C3 | C4 C5 C6 | C7 C8 C9 | C10
    QTest::newRow("no cursor: any move lands on the first card")
        << QString() << int(Qt::Key_Down) << u"local:L1"_s;
    QTest::newRow("a card that is gone counts as none")
        << u"cloud:C99"_s << int(Qt::Key_Right) << u"local:L1"_s;
    QTest::newRow("right") << u"local:L1"_s << int(Qt::Key_Right) << u"local:L2"_s;
    QTest::newRow("right, at a row's end, to the next row")
        << u"local:L3"_s << int(Qt::Key_Right) << u"local:L4"_s;
    QTest::newRow("right, at a section's end, over the header")
        << u"local:L4"_s << int(Qt::Key_Right) << u"cloud:C1"_s;
    QTest::newRow("left stops at the first card") << u"local:L1"_s << int(Qt::Key_Left) << u"local:L1"_s;
    QTest::newRow("down, same column") << u"cloud:C2"_s << int(Qt::Key_Down) << u"cloud:C5"_s;
    QTest::newRow("down to a shorter row: its last card")
        << u"cloud:C9"_s << int(Qt::Key_Down) << u"cloud:C10"_s;
    QTest::newRow("down over a header") << u"local:L4"_s << int(Qt::Key_Down) << u"cloud:C1"_s;
    QTest::newRow("down at the last row stays") << u"cloud:C10"_s << int(Qt::Key_Down) << u"cloud:C10"_s;
    QTest::newRow("up over a header, same column") << u"cloud:C3"_s << int(Qt::Key_Up) << u"local:L4"_s;
    QTest::newRow("up at the first row stays") << u"local:L2"_s << int(Qt::Key_Up) << u"local:L2"_s;
    QTest::newRow("page down: three rows") << u"local:L2"_s << int(Qt::Key_PageDown) << u"cloud:C5"_s;
    QTest::newRow("page down near the end: the last row")
        << u"cloud:C5"_s << int(Qt::Key_PageDown) << u"cloud:C10"_s;
    QTest::newRow("page up") << u"cloud:C10"_s << int(Qt::Key_PageUp) << u"cloud:C1"_s;
    QTest::newRow("home") << u"cloud:C7"_s << int(Qt::Key_Home) << u"local:L1"_s;
    QTest::newRow("end") << u"local:L2"_s << int(Qt::Key_End) << u"cloud:C10"_s;
    QTest::newRow("another key moves nothing") << u"cloud:C7"_s << int(Qt::Key_A) << u"cloud:C7"_s;
}

void TestTonesGrid::theCursorMovesOverTheCards()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, expected);
    const QList<TonesGridRows::Row> rows = layout({ u"L1"_s, u"L2"_s, u"L3"_s, u"L4"_s },
        { u"C1"_s, u"C2"_s, u"C3"_s, u"C4"_s, u"C5"_s, u"C6"_s, u"C7"_s, u"C8"_s, u"C9"_s, u"C10"_s }, 3);
    QCOMPARE(TonesGridCursor::moved(rows, from, key), expected);
    QVERIFY(TonesGridCursor::moved({}, from, key).isEmpty());
}

// The grid's keys: the cursor is marked on its card (one row changes), kept
// in view, and Return and Space send its tone as a click on the card does.
void TestTonesGrid::theKeyboardSendsTheToneUnderTheCursor()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    QVERIFY(f.connectAmp());
    const UserTone lead = f.saveTone(u"Lead"_s);
    TonesGridContent grid;
    QAbstractItemModelTester tester(grid.rows());
    grid.setAvailableWidth(800);
    grid.start(f.environment);
    grid.setItems(f.store->tones());
    grid.setShowsLocalTones(true);
    grid.setUserTones({ lead });
    const auto cursorCards = [&] { return markedCards(*grid.rows(), &TonesGridRows::Card::cursor); };
    QVERIFY(cursorCards().isEmpty());
    QCOMPARE(grid.cursorRow(), -1);

    // The grid takes the focus: its first card.  Tab stops at the card's
    // buttons and at the ToneShare header's (Browse has no "Manage Tones").
    QCOMPARE(grid.tabStopRows(), QList<int> { 2 });
    grid.focusEntered();
    QCOMPARE(cursorCards(), QStringList { uuidText(lead.id) });
    QCOMPARE(grid.cursorRow(), 1);
    QCOMPARE(grid.tabStopRows(), (QList<int> { 1, 2 }));
    QSignalSpy reset(grid.rows(), &QAbstractItemModel::modelReset);
    QVERIFY(grid.handleKey(Qt::Key_Down));
    const QString second = f.store->tones().at(0).id;
    QCOMPARE(cursorCards(), QStringList { second });
    QCOMPARE(grid.cursorRow(), 3);
    QCOMPARE(grid.tabStopRows(), (QList<int> { 2, 3 }));
    QVERIFY(grid.handleKey(Qt::Key_Right));
    QCOMPARE(cursorCards(), QStringList { f.store->tones().at(1).id });
    QCOMPARE(reset.count(), 0);
    QVERIFY(!grid.handleKey(Qt::Key_A));

    // Return sends the ToneShare tone under the cursor.
    QVERIFY(grid.handleKey(Qt::Key_Return));
    QTRY_COMPARE(f.recentTones.items().isEmpty()
            ? QString()
            : f.recentTones.items().constFirst().cloudToneId.value_or(QString()),
        f.store->tones().at(1).id);
    f.run(2.0);
    // Space sends a saved one.
    QVERIFY(grid.handleKey(Qt::Key_Home));
    QVERIFY(grid.handleKey(Qt::Key_Space));
    QTRY_COMPARE(f.recentTones.items().constFirst().userToneId, std::optional(lead.id));

    // Another page: the cursor's card is gone, it moves to the first card.
    grid.setUserTones({});
    grid.setItems(f.store->tones().mid(10, 5));
    QCOMPARE(cursorCards(), QStringList { f.store->tones().at(10).id });
}

// The cursor is on the grid's first card, a saved tone's when there are
// any, until a key moves it: as the sections fill in after the focus came,
// and again after a change of source, even when the tone it was on is
// listed there too (a tone sent, among the recent ones).
void TestTonesGrid::theCursorStartsOnTheFirstCard()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    const UserTone lead = f.saveTone(u"Lead"_s);
    const QList<CloudTone> page = f.store->tones();
    TonesGridContent grid;
    QAbstractItemModelTester tester(grid.rows());
    grid.setAvailableWidth(800);
    grid.start(f.environment);
    const auto cursorCards = [&] { return markedCards(*grid.rows(), &TonesGridRows::Card::cursor); };

    // The focus comes before the saved tones: they come first all the same.
    grid.setItems(page);
    grid.focusEntered();
    QCOMPARE(cursorCards(), QStringList { page.at(0).id });
    grid.setShowsLocalTones(true);
    grid.setUserTones({ lead });
    QCOMPARE(cursorCards(), QStringList { uuidText(lead.id) });

    // Moved by a key, it stays on its tone.
    QVERIFY(grid.handleKey(Qt::Key_Right));
    QCOMPARE(cursorCards(), QStringList { page.at(0).id });
    grid.setUserTones({ lead, f.saveTone(u"Rhythm"_s) });
    QCOMPARE(cursorCards(), QStringList { page.at(0).id });

    // Recent, with that tone among the recent ones and the saved tones
    // handed in after them: the first card again.
    f.switchTo(ToneSource::Recent);
    grid.setShowsLocalTones(false);
    grid.setUserTones({});
    grid.setItems({ page.at(3), page.at(0) });
    QCOMPARE(cursorCards(), QStringList { page.at(3).id });
    grid.setShowsLocalTones(true);
    grid.setUserTones({ lead });
    QCOMPARE(cursorCards(), QStringList { uuidText(lead.id) });
}

// A click on a ToneShare card fetches its tone before it is sent: the card
// shows it, and shows it no more once the store is done.
void TestTonesGrid::aCardBeingFetchedToSendShowsBusy()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    QVERIFY(f.connectAmp());
    TonesGridContent grid;
    grid.setAvailableWidth(800);
    grid.start(f.environment);
    // Listed without its payload: the store fetches the tone's details.
    QList<CloudTone> items = f.store->tones().mid(0, 6);
    for (CloudTone &tone : items) {
        tone.presetData.reset();
        CloudTone::payloadCache().remove(tone.id);
    }
    grid.setItems(items);
    const auto busyCards = [&] {
        QStringList ids;
        for (const TonesGridRows::Card &card : cards(*grid.rows())) {
            if (card.busy)
                ids.append(card.toneId);
        }
        return ids;
    };
    f.standIn->setFault(ToneShareStandIn::Route::ToneDetail, ToneShareStandIn::Fault::delayed(1.0));
    grid.sendCloudTone(2);
    QVERIFY(f.store->isSending());
    QCOMPARE(busyCards(), QStringList { f.store->tones().at(2).id });
    // A second click meanwhile is ignored by the store; the first card stays busy.
    grid.sendCloudTone(4);
    QCOMPARE(busyCards(), QStringList { f.store->tones().at(2).id });
    QVERIFY(QTest::qWaitFor(
        [&] {
            f.clock.advance(0.2);
            return !f.store->isSending();
        },
        5000));
    QVERIFY(busyCards().isEmpty());
}

void TestTonesGrid::aLikeRedrawsItsCardAtOnce()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    TonesGridContent grid;
    QAbstractItemModelTester tester(grid.rows());
    grid.setAvailableWidth(4 * 240 + 3 * 18); // four columns
    grid.start(f.environment);
    grid.setItems(f.store->tones());
    const CloudTone before = f.store->tones().at(5);
    QVERIFY(!before.userLiked);
    QSignalSpy rowChanged(grid.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid.rows(), &QAbstractItemModel::modelReset);

    // The store shows the like before the service answers; the page the
    // grid is handed then differs in that tone alone.
    grid.likeCloudTone(5);
    QVERIFY(f.store->tones().at(5).userLiked);
    grid.setItems(f.store->tones());
    const TonesGridRows::Card card = cards(*grid.rows()).at(5);
    QCOMPARE(card.toneId, before.id);
    QVERIFY(card.liked);
    QCOMPARE(card.likes, before.numLikes + 1);
    // Only the row that holds it (the second of four cards each) changes,
    // so that card is made again with the liked tone.
    QCOMPARE(rowChanged.count(), 1);
    QCOMPARE(rowChanged.constFirst().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(reset.count(), 0);
    // The row's delegate compares the maps it is given by value: the like
    // is in the map.
    const QVariantMap shown
        = grid.rows()->data(grid.rows()->index(1), TonesGridRows::CardsRole).toList().at(1).toMap();
    QCOMPARE(shown.value(u"toneId"_s).toString(), before.id);
    QCOMPARE(shown.value(u"liked"_s).toBool(), true);
    QTRY_VERIFY(f.standIn->isLiked(before.id));
}

void TestTonesGrid::onlyThePagesFirstCardReportsThePage()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    TonesGridContent grid;
    grid.start(f.environment);
    f.store->turnPage(TonesStore::PageTurn::Next);
    QTRY_COMPARE(f.store->page(), 2);
    QVERIFY(f.settle());
    grid.setItems(f.store->tones());
    QCOMPARE(f.store->pendingRenderPage(), std::optional<qint64>(2));
    for (int i = 1; i < 5; ++i)
        grid.cloudCardAppeared(f.store->tones().at(i).id);
    QCOMPARE(f.store->pendingRenderPage(), std::optional<qint64>(2));
    grid.cloudCardAppeared(f.store->tones().constFirst().id);
    QCOMPARE(f.store->pendingRenderPage(), std::nullopt);
    // The first card is the one marked so in the rows.
    const QList<TonesGridRows::Card> all = cards(*grid.rows());
    QCOMPARE(std::count_if(all.cbegin(), all.cend(), [](const auto &card) { return card.first; }), 1);
    QVERIFY(all.constFirst().first);
}

// The page keeps its pictures' keys, the one cache their pixels.  When the
// cache lets a picture go, its card falls back to its thumbnail, which reads
// the picture from its file (no download), and the cache holds it again.
void TestTonesGrid::aPictureLetGoIsReadAgainFromItsFile()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    TonesGridContent grid;
    grid.start(f.environment);
    grid.setItems(f.store->tones());
    const QList<CloudTone> &tones = f.store->tones();
    const auto withPicture = std::find_if(tones.cbegin(), tones.cend(), [&](const CloudTone &tone) {
        return f.store->pageImages().contains(TonesStore::pageImageKey(tone));
    });
    QVERIFY(withPicture != tones.cend());
    const int index = int(withPicture - tones.cbegin());
    const QImage warmed = grid.cloudImage(index).value<QImage>();
    QVERIFY(!warmed.isNull());
    QCOMPARE(warmed.cacheKey(), f.store->pageImages().value(TonesStore::pageImageKey(*withPicture)));

    f.artwork->clearMemory();
    QVERIFY(!grid.cloudImage(index).isValid());
    const int downloads = f.requests(ToneShareStandIn::Route::Image);
    ToneCard card;
    card.setTone(*withPicture);
    card.start(f.environment);
    QVERIFY(!card.showsPicture());
    ToneThumbnail thumbnail;
    thumbnail.setImage(card.toneImage());
    thumbnail.start(f.environment);
    CloudToneImage picture;
    picture.setUrl(thumbnail.imageUrl());
    picture.start(f.environment);
    QTRY_VERIFY(picture.hasImage());
    QCOMPARE(picture.image().size(), warmed.size());
    QCOMPARE(f.requests(ToneShareStandIn::Route::Image), downloads);
    QCOMPARE(grid.cloudImage(index).value<QImage>().cacheKey(), picture.image().cacheKey());
}

void TestTonesGrid::undecodableSavedToneSendsAndExportsNothing()
{
    ToneBrowserFixture f;
    QVERIFY(f.connectAmp());
    const UserTone broken = f.saveUndecodableTone(u"Broken"_s);
    TonesGridContent grid;
    auto dialog = std::make_unique<FakeExportDialog>();
    FakeExportDialog *asked = dialog.get();
    grid.setExportDialog(std::move(dialog));
    grid.start(f.environment);
    const std::optional<ToneReference> before = f.manager->currentTone();
    const LogCapture log;
    QVERIFY(!grid.sendUserTone(uuidText(broken.id)));
    f.run(1.0);
    QCOMPARE(f.manager->currentTone(), before);
    QVERIFY(f.recentTones.items().isEmpty());
    QCOMPARE(grid.exportUserToneOutcome(uuidText(broken.id)), Outcome::Undecodable);
    QVERIFY(asked->suggested.isEmpty());
    // Each drop is logged with the record it left out.
    const QString record
        = u"The saved tone \"Broken\" (%1) does not read as a tone; "_s.arg(uuidText(broken.id));
    QCOMPARE(log.texts(QtWarningMsg, u"ampwright.browser"_s),
        (QStringList { record + u"not sent"_s, record + u"not exported"_s }));
}

void TestTonesGrid::aClickThatSendsNothingSaysWhy_data()
{
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<QString>("cloudText");
    QTest::newRow("content service down")
        << false << u"\u201c%1\u201d could not be loaded: Zozav API is experiencing downtime."_s;
    QTest::newRow("signed out meanwhile") << true << u"Sign in to ToneShare to play \u201c%1\u201d."_s;
}

void TestTonesGrid::aClickThatSendsNothingSaysWhy()
{
    QFETCH(bool, signedOut);
    QFETCH(QString, cloudText);
    ToneBrowserFixture f;
    QVERIFY(f.start());
    QVERIFY(f.connectAmp());
    const UserTone broken = f.saveUndecodableTone(u"Broken"_s);
    const UserTone lead = f.saveTone(u"Lead"_s);
    TonesGridContent grid;
    grid.start(f.environment);
    grid.setItems(f.store->tones());
    QSignalSpy changed(&grid, &TonesGridContent::sendErrorChanged);

    // A saved tone that does not read; the next click that sends clears it.
    QVERIFY(!grid.sendUserTone(uuidText(broken.id)));
    QCOMPARE(
        grid.sendError(), u"The saved tone \u201cBroken\u201d does not read as a tone and was not sent."_s);
    QVERIFY(grid.sendUserTone(uuidText(lead.id)));
    QVERIFY(grid.sendError().isEmpty());
    f.run(3.0);

    // A ToneShare tone whose content is not in its listing and cannot be had.
    const auto withoutData = std::find_if(f.store->tones().cbegin(), f.store->tones().cend(),
        [&](const CloudTone &tone) { return !f.standIn->library().find(tone.id)->listingCarriesPresetData; });
    QVERIFY(withoutData != f.store->tones().cend());
    const int index = int(std::distance(f.store->tones().cbegin(), withoutData));
    if (signedOut)
        f.auth->logout();
    else
        f.standIn->setFault(ToneShareStandIn::Route::ToneDetail, ToneShareStandIn::Fault::withStatus(500));
    grid.sendCloudTone(index);
    QTRY_COMPARE(grid.sendError(), cloudText.arg(withoutData->name));
    QCOMPARE(f.manager->currentTone()->userToneId, std::optional(lead.id));
    grid.dismissSendError();
    QVERIFY(grid.sendError().isEmpty());
    QCOMPARE(changed.count(), 4);
}

void TestTonesGrid::aNameThatReordersTextIsIsolatedInTheMessage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("not loaded") << int(ErrorInfo::Kind::ApiError)
                                << u"\u201c\u2068Lead \u202Eevil\u2069\u201d could not be loaded: Down."_s;
    QTest::newRow("signed out") << int(ErrorInfo::Kind::Unauthorized)
                                << u"Sign in to ToneShare to play \u201c\u2068Lead \u202Eevil\u2069\u201d."_s;
}

// The override stays inside the name: the rest of the message reads in its
// own order.
void TestTonesGrid::aNameThatReordersTextIsIsolatedInTheMessage()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    CloudTone tone;
    tone.name = u"Lead \u202Eevil"_s;
    QCOMPARE(TonesGridContent::cloudSendFailureText(tone, { ErrorInfo::Kind(kind), u"Down."_s }), text);
}

void TestTonesGrid::infoOpensTheSavedToneOnlyWhenOffered()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    TonesGridContent grid;
    grid.start(f.environment);
    QSignalSpy info(&grid, &TonesGridContent::userToneInfoRequested);
    grid.showUserToneInfo(uuidText(lead.id));
    QCOMPARE(info.count(), 0);
    grid.setOffersUserToneInfo(true);
    grid.showUserToneInfo(uuidText(lead.id));
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(0).value<UserTone>(), lead);
    QVERIFY(f.userTones->remove(lead.id));
    grid.showUserToneInfo(uuidText(lead.id)); // gone: nothing to open
    QCOMPARE(info.count(), 1);
}

void TestTonesGrid::favouriteToggleKeepsARenameMadeMeanwhile()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    TonesGridContent grid;
    grid.start(f.environment);
    grid.setUserTones({ lead }); // the copy the grid was handed
    UserTone renamed = lead;
    renamed.name = u"Lead (live)"_s;
    QVERIFY(f.userTones->update(renamed));
    f.run(60);
    grid.toggleUserToneFavorite(uuidText(lead.id));
    const std::optional<UserTone> stored = f.userTones->tone(lead.id);
    QVERIFY(stored);
    QCOMPARE(stored->name, u"Lead (live)"_s);
    QVERIFY(stored->isFavorited);
    QCOMPARE(stored->updatedAt, f.clock.currentDateTime());
    grid.toggleUserToneFavorite(uuidText(lead.id));
    QVERIFY(!f.userTones->tone(lead.id)->isFavorited);
}

void TestTonesGrid::aHeartTheStoreRefusesSaysWhy()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    TonesGridContent grid;
    grid.start(f.environment);
    grid.setUserTones({ lead });
    UserToneCard card;
    card.setToneId(uuidText(lead.id));
    card.start(f.environment);
    const QString busy = UserToneStoreError::text(UserToneStoreError::Busy);
    QCOMPARE(card.heartSymbol(), u"heart"_s);
    {
        // The heart stays as stored, and the grid says why.
        OtherProgramLock other(f.userTones->databasePath(), OtherProgramLock::Writes);
        grid.toggleUserToneFavorite(uuidText(lead.id));
        QCOMPARE(grid.sendError(), u"\u201cLead\u201d was not added to your favorites. "_s + busy);
        QVERIFY(!f.userTones->tone(lead.id)->isFavorited);
        QCOMPARE(card.heartSymbol(), u"heart"_s);
    }
    grid.toggleUserToneFavorite(uuidText(lead.id));
    QVERIFY(grid.sendError().isEmpty());
    QCOMPARE(card.heartSymbol(), u"heart.fill"_s);
    {
        OtherProgramLock other(f.userTones->databasePath(), OtherProgramLock::Writes);
        grid.toggleUserToneFavorite(uuidText(lead.id));
        QCOMPARE(grid.sendError(), u"\u201cLead\u201d was not removed from your favorites. "_s + busy);
        QCOMPARE(card.heartSymbol(), u"heart.fill"_s);
    }
}

void TestTonesGrid::refreshTurnsOnceAndIgnoresClicksWhileLoading()
{
    ToneBrowserFixture f;
    QVERIFY(f.start());
    f.standIn->clearJournal();
    TonesGridContent grid;
    grid.start(f.environment);
    QSignalSpy turned(&grid, &TonesGridContent::refreshRotationChanged);
    grid.refresh();
    QCOMPARE(grid.refreshRotation(), 360.0);
    QVERIFY(f.store->isLoading());
    QTest::qWait(0);
    QVERIFY(!grid.refreshEnabled());
    grid.refresh(); // disabled: nothing
    QCOMPARE(grid.refreshRotation(), 360.0);
    QVERIFY(f.settle());
    QTRY_VERIFY(grid.refreshEnabled());
    grid.refresh();
    QCOMPARE(grid.refreshRotation(), 720.0);
    QVERIFY(f.settle());
    QCOMPARE(turned.count(), 2);
    QCOMPARE(f.requests(ToneShareStandIn::Route::Tones, 1), 2);
}

void TestTonesGrid::suggestedFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("plain") << u"Lead"_s << u"Lead.json"_s;
    QTest::newRow("already .json") << u"Lead.json"_s << u"Lead.json.json"_s;
    QTest::newRow("slash") << u"a/b"_s << u"a_b.json"_s;
    QTest::newRow("climbing out") << u"../../.bashrc"_s << u".._.._.bashrc.json"_s;
    QTest::newRow("control characters") << u"a\nb\tc\u007Fd\u0000e"_s << u"a_b_c_d_e.json"_s;
    QTest::newRow("backslash and accents stay") << u"Crème\\Brûlée"_s << u"Crème\\Brûlée.json"_s;
}

void TestTonesGrid::suggestedFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, suggested);
    QCOMPARE(ToneJsonExport::suggestedFileName(name), suggested);
}

void TestTonesGrid::exportWritesSortedPrettyJson()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    QTemporaryDir out;
    TonesGridContent grid;
    auto dialog = std::make_unique<FakeExportDialog>();
    FakeExportDialog *asked = dialog.get();
    asked->answer = out.filePath(u"Lead.json"_s);
    grid.setExportDialog(std::move(dialog));
    grid.start(f.environment);
    QCOMPARE(grid.exportUserToneOutcome(uuidText(lead.id)), Outcome::Written);
    QCOMPARE(asked->suggested, QStringList { u"Lead.json"_s });
    QVERIFY(asked->askedToReplace.isEmpty());

    const QByteArray written = readFile(out.filePath(u"Lead.json"_s));
    QVERIFY(written.contains("\n    \"")); // indented
    // Reads back as the same tone.
    QCOMPARE(*ZozavTonePayload::fromJson(written), *lead.payload());
    // Every object's keys in sorted order, as they appear in the text.
    const QJsonObject top = QJsonDocument::fromJson(written).object();
    qsizetype last = -1;
    for (const QString &key : top.keys()) {
        const qsizetype at = written.indexOf("\n    \"" + key.toUtf8() + "\"");
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
    const QStringList metaKeys = top.value(u"meta"_s).toObject().keys();
    QStringList sorted = metaKeys;
    sorted.sort();
    QCOMPARE(metaKeys, sorted);
    QVERIFY(written.indexOf("\"description\"") < written.indexOf("\"icon\""));
    QVERIFY(written.indexOf("\"icon\"") < written.indexOf("\"id\""));
}

void TestTonesGrid::exportCancelledWritesNothing()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    QTemporaryDir out;
    TonesGridContent grid;
    grid.setExportDialog(std::make_unique<FakeExportDialog>());
    grid.start(f.environment);
    QCOMPARE(grid.exportUserToneOutcome(uuidText(lead.id)), Outcome::Cancelled);
    QVERIFY(QDir(out.path()).isEmpty());
}

void TestTonesGrid::exportAsksBeforeReplacingWhenItAddedTheSuffix()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    QTemporaryDir out;
    const QString existing = out.filePath(u"Lead.json"_s);
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    TonesGridContent grid;
    auto dialog = std::make_unique<FakeExportDialog>();
    FakeExportDialog *asked = dialog.get();
    asked->answer = out.filePath(u"Lead"_s); // typed without the suffix
    grid.setExportDialog(std::move(dialog));
    grid.start(f.environment);

    QCOMPARE(grid.exportUserToneOutcome(uuidText(lead.id)), Outcome::NotReplaced);
    QCOMPARE(asked->askedToReplace, QStringList { existing });
    QCOMPARE(readFile(existing), QByteArray("keep me"));
    QVERIFY(!QFile::exists(out.filePath(u"Lead"_s)));

    asked->replace = true;
    QCOMPARE(grid.exportUserToneOutcome(uuidText(lead.id)), Outcome::Written);
    QCOMPARE(*ZozavTonePayload::fromJson(readFile(existing)), *lead.payload());
}

void TestTonesGrid::failedWriteLeavesTheOldFile()
{
    ToneBrowserFixture f;
    const UserTone lead = f.saveTone(u"Lead"_s);
    QTemporaryDir out;
    const QString existing = out.filePath(u"Lead.json"_s);
    const QByteArray old("{\"an\": \"older export\"}\n");
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    TonesGridContent grid;
    auto dialog = std::make_unique<FakeExportDialog>();
    dialog->answer = existing;
    grid.setExportDialog(std::move(dialog));
    grid.setFileWriter(std::make_unique<HalfWriteSaveFile>());
    grid.start(f.environment);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Export of a saved tone failed"_s));
    QCOMPARE(grid.exportUserToneOutcome(uuidText(lead.id)), Outcome::WriteFailed);
    QCOMPARE(readFile(existing), old);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList { u"Lead.json"_s });
}

QTEST_MAIN(TestTonesGrid)
#include "tst_tonesgrid.moc"
