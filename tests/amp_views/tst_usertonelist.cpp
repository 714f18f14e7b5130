// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The saved tones as a list model: newest update first, all of them or the
// favourites, following every write to the store row by row.
#include "ManualClock.h"
#include "TestSettings.h"
#include "UserToneListModel.h"
#include "UserToneStore.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tests a UserToneListModel against a real UserToneStore in a temporary folder, with a ManualClock
// setting each record's dates. payloadNamed builds a small one-block payload. StoreFixture opens
// the store and adds or touches records one clock second apart, and names and ids read rows back
// for comparison. The model is expected to follow the store's writes with moves, changes, inserts
// and removals and no reset, while QAbstractItemModelTester checks those signals. When the store
// is closed or cannot open, the model is expected to empty itself and report the store's error
// text.
ZozavTonePayload payloadNamed(const QString &name)
{
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    payload.sigpath = { { true, u"Twin"_s, { { 0, 0.5f } } } };
    payload.meta = { name, QString(), QString(), u"0"_s, name };
    return payload;
}

// A store in a temporary folder with a clock for the records' dates.
struct StoreFixture
{
    // Declared before store, so the folder exists when the store's path is taken from it; members
    // are initialised in declaration order.
    QTemporaryDir dir;
    ManualClock clock;
    UserToneStore store { dir.filePath(u"tones.sqlite"_s) };

    StoreFixture()
    {
        // A failure to open ends the run at once, so every test starts with a working store.
        if (!store.open())
            qFatal("the saved tones did not open");
    }

    UserTone add(const QString &name, const QString &amp = u"Twin"_s, bool favourite = false)
    {
        // Each add comes one second later, so later adds have newer dates and list first.
        clock.advance(1);
        Result<UserTone> created = UserTone::create(name, payloadNamed(name), amp, clock);
        if (!created)
            qFatal("the tone was not made");
        UserTone tone = *created;
        // The flag is set before the insert, so the record goes in already a favourite.
        tone.isFavorited = favourite;
        if (!store.insert(tone))
            qFatal("the tone was not saved");
        return tone;
    }
    // Writes the record as changed now (it moves to the top).
    void touch(UserTone tone)
    {
        // Takes the tone by value, so the caller's copy keeps its old date while the stored one
        // gets the new one.
        clock.advance(1);
        tone.updatedAt = clock.currentDateTime();
        if (!store.update(tone))
            qFatal("the tone was not written");
    }
};

QStringList names(const UserToneListModel &model)
{
    QStringList result;
    // Reads NameRole for each row, from top to bottom.
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row), UserToneListModel::NameRole).toString();
    return result;
}

QList<QUuid> ids(const QList<UserTone> &tones)
{
    QList<QUuid> result;
    for (const UserTone &tone : tones)
        result << tone.id;
    return result;
}

} // namespace

class TestUserToneList : public QObject
{
    Q_OBJECT

private slots:
    void followsWritesRowByRow();
    void staysInStepThroughManyWrites();
    void favouritesQuery();
    void rowsShowTheCategoryOfTheRecord_data();
    void rowsShowTheCategoryOfTheRecord();
    void withoutAnOpenStoreTheListIsEmpty();
    void followsTheStoreAsItOpens();

private:
    TestSettings m_settings;
};

void TestUserToneList::followsWritesRowByRow()
{
    StoreFixture f;
    const UserTone a = f.add(u"A"_s);
    const UserTone b = f.add(u"B"_s);
    const UserTone c = f.add(u"C"_s);

    UserToneListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    QCOMPARE(names(model), (QStringList { u"C"_s, u"B"_s, u"A"_s }));
    // tone() is bounds-checked: row 2 is A, while 3 and -1 give nullopt.
    QCOMPARE(model.tone(2), a);
    QCOMPARE(model.tone(3), std::nullopt);
    QCOMPARE(model.tone(-1), std::nullopt);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy counts(&model, &UserToneListModel::countChanged);

    // A rename that touches the date moves the row to the top, then changes it.
    UserTone renamed = a;
    renamed.name = u"A2"_s;
    f.touch(renamed);
    QCOMPARE(names(model), (QStringList { u"A2"_s, u"C"_s, u"B"_s }));
    QCOMPARE(moves.count(), 1);
    QCOMPARE(changes.count(), 1);
    // The dataChanged is for row 0, where the row landed after the move.
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 0);

    // A favourite flag alone changes that row in place.
    UserTone favourite = b;
    favourite.isFavorited = true;
    QVERIFY(f.store.update(favourite));
    QCOMPARE(changes.count(), 2);
    // B is at row 2 once A2 has moved to the top.
    QCOMPARE(changes.last().at(0).toModelIndex().row(), 2);
    QVERIFY(model.data(model.index(2), UserToneListModel::IsFavoritedRole).toBool());

    f.add(u"D"_s);
    // Removing C and B in one call gives two rowsRemoved but only one countChanged, since the
    // insert of D accounts for the other of the two.
    QCOMPARE(inserts.count(), 1);
    QVERIFY(f.store.remove(QList<QUuid> { c.id, b.id }));
    QCOMPARE(names(model), (QStringList { u"D"_s, u"A2"_s }));
    QCOMPARE(removes.count(), 2);
    QCOMPARE(counts.count(), 2);
    // No write resets the model.
    QCOMPARE(resets.count(), 0);
}

void TestUserToneList::staysInStepThroughManyWrites()
{
    StoreFixture f;
    UserToneListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // The fixed seed makes the sequence of writes the same on every run.
    QRandomGenerator random(16);
    for (int step = 0; step < 120; ++step) {
        const QList<UserTone> stored = f.store.allTones();
        const int pick = stored.isEmpty() ? 0 : int(random.bounded(int(stored.size())));
        // Until three records exist only adds happen; after that one of four writes is picked:
        // add, touch, remove one or two records, or rename in place.
        switch (stored.size() < 3 ? 0 : random.bounded(4)) {
        case 0:
            f.add(u"T%1"_s.arg(step));
            break;
        case 1:
            f.touch(stored.at(pick));
            break;
        case 2: {
            QList<QUuid> gone { stored.at(pick).id };
            if (random.bounded(2))
                gone << stored.at(int(random.bounded(int(stored.size())))).id;
            QVERIFY(f.store.remove(gone));
            break;
        }
        default: {
            UserTone changed = stored.at(pick);
            changed.name += u"*"_s;
            QVERIFY(f.store.update(changed));
            break;
        }
        }
        // After every write the model must match allTones in ids, order and whole records.
        QCOMPARE(ids(model.tones()), ids(f.store.allTones()));
        QCOMPARE(model.tones(), f.store.allTones());
    }
    QCOMPARE(resets.count(), 0);
}

void TestUserToneList::favouritesQuery()
{
    StoreFixture f;
    const UserTone a = f.add(u"A"_s, u"Twin"_s, true);
    const UserTone b = f.add(u"B"_s);
    f.add(u"C"_s, u"Twin"_s, true);

    // With the Favorites query set at construction, only flagged records are listed, newest first.
    UserToneListModel model(&f.store, UserToneListModel::Query::Favorites);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(names(model), (QStringList { u"C"_s, u"A"_s }));

    UserTone liked = b;
    liked.isFavorited = true;
    QVERIFY(f.store.update(liked));
    // Flagging B places it between C and A by its date rather than at the top, because its
    // updatedAt is unchanged.
    QCOMPARE(names(model), (QStringList { u"C"_s, u"B"_s, u"A"_s }));
    UserTone unliked = a;
    unliked.isFavorited = false;
    QVERIFY(f.store.update(unliked));
    QCOMPARE(names(model), (QStringList { u"C"_s, u"B"_s }));

    QSignalSpy queries(&model, &UserToneListModel::queryChanged);
    // Setting the same query twice emits queryChanged once.
    model.setQuery(UserToneListModel::Query::All);
    model.setQuery(UserToneListModel::Query::All);
    QCOMPARE(queries.count(), 1);
    QCOMPARE(names(model), (QStringList { u"C"_s, u"B"_s, u"A"_s }));
}

void TestUserToneList::rowsShowTheCategoryOfTheRecord_data()
{
    QTest::addColumn<QString>("storedCategory");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("index");
    // Known stored names map to their text, symbol and index; an unknown name, and one that
    // differs only in case, both fall back to Clean, waveform and index 0.
    QTest::newRow("high gain") << u"highGain"_s << u"High Gain"_s << u"bolt.fill"_s << 2;
    QTest::newRow("bass") << u"bass"_s << u"Bass"_s << u"speaker.wave.3.fill"_s << 4;
    QTest::newRow("no category") << u"metal"_s << u"Clean"_s << u"waveform"_s << 0;
    QTest::newRow("case differs") << u"Crunch"_s << u"Clean"_s << u"waveform"_s << 0;
}

void TestUserToneList::rowsShowTheCategoryOfTheRecord()
{
    QFETCH(QString, storedCategory);
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QFETCH(int, index);
    StoreFixture f;
    UserTone tone = f.add(u"<b>Tone</b>"_s);
    tone.ampCategory = storedCategory;
    QVERIFY(f.store.update(tone));

    UserToneListModel model(&f.store);
    const QModelIndex row = model.index(0);
    // The markup in the name comes back unchanged through DisplayRole.
    QCOMPARE(model.data(row, Qt::DisplayRole).toString(), u"<b>Tone</b>"_s);
    QCOMPARE(model.data(row, UserToneListModel::CategoryTextRole).toString(), text);
    QCOMPARE(model.data(row, UserToneListModel::SymbolRole).toString(), symbol);
    QCOMPARE(model.data(row, UserToneListModel::GainCategoryIndexRole).toInt(), index);
    // ToneIdRole is the id without braces.
    QCOMPARE(
        model.data(row, UserToneListModel::ToneIdRole).toString(), tone.id.toString(QUuid::WithoutBraces));
}

void TestUserToneList::withoutAnOpenStoreTheListIsEmpty()
{
    StoreFixture f;
    f.add(u"A"_s);
    UserToneListModel model;
    // With no store set there are no rows.
    QCOMPARE(model.rowCount(), 0);
    model.setStore(&f.store);
    QCOMPARE(model.rowCount(), 1);
    f.store.close();
    // After the store closes, a refresh yields no rows, and so does clearing the store.
    model.refresh();
    QCOMPARE(model.rowCount(), 0);
    model.setStore(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TestUserToneList::followsTheStoreAsItOpens()
{
    StoreFixture f;
    f.add(u"A"_s);
    f.add(u"B"_s);
    f.store.close();
    UserToneListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    // The store is closed before the model sees it, so the model starts with no rows, no loading
    // and no error.
    QSignalSpy states(&model, &UserToneListModel::storeStateChanged);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.isLoading());
    QVERIFY(model.error().isEmpty());

    // The rows come, without a refresh of anyone's, as the store opens.
    f.store.openInBackground(f.clock);
    // Opening in the background sets loading at once and emits storeStateChanged; the rows come
    // only when the clock's due work runs.
    QVERIFY(model.isLoading());
    QCOMPARE(states.count(), 1);
    f.clock.runDue();
    QVERIFY(!model.isLoading());
    QVERIFY(model.error().isEmpty());
    QCOMPARE(names(model), (QStringList { u"B"_s, u"A"_s }));

    // A file that cannot be opened any more: no rows, and why.
    f.store.close();
    QCOMPARE(model.rowCount(), 0);
    {
        QFile file(f.store.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8192 bytes of 0xff overwrite the file, so the reopen fails.
        file.write(QByteArray(8192, '\xff'));
    }
    QVERIFY(!f.store.open());
    QCOMPARE(model.rowCount(), 0);
    // The model's error is the store's unavailable text, which includes the Damaged error text.
    QCOMPARE(model.error(), f.store.unavailableText());
    QVERIFY(model.error().contains(UserToneStoreError::text(UserToneStoreError::Damaged)));
}

QTEST_MAIN(TestUserToneList)
#include "tst_usertonelist.moc"
