// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The two sheets of the board without a window: the amp picker for a new
// tone and the saved-tones manager, on a temporary store and the manual clock.
#include "BoardFixture.h"
#include "NewToneAmpPicker.h"
#include "OtherProgramLock.h"
#include "ToneManagerSheet.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A manager over three saved tones, A oldest, C newest.
struct Manager : BoardFixture
{
    // Tests drive a NewToneAmpPicker and a ToneManagerSheet directly through their methods and
    // signals, with BoardFixture supplying the environment, store, manual clock and beeper.
    // Manager wires a UserToneListModel over the fixture's store into the sheet before starting
    // it. It adds tones one clock second apart, so their dates fix the list order. Store writes
    // are counted through the store's changed signal, and QAbstractItemModelTester watches the
    // sheet's rows model through renames and deletions. An OtherProgramLock on the database file
    // makes writes fail as Busy, which lets the error texts be checked.
    UserToneListModel tones { &store };
    ToneManagerSheet sheet;
    // Copies as first stored, compared later with what the store holds.
    UserTone a, b, c;

    Manager()
    {
        // The order of the adds matters: each one is a second later, so C is newest and lists
        // first.
        a = add(u"Alpha"_s);
        b = add(u"Bravo"_s);
        c = add(u"Charlie"_s);
        sheet.setTones(&tones);
        sheet.start(environment);
    }
    UserTone add(const QString &name)
    {
        // One second per tone gives each a distinct date, so the newest-first order is fixed.
        clock.advance(1);
        ZozavTonePayload payload = SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40);
        payload.meta.name = name;
        // Every tone gets the amp id EVH; a failure to create or insert ends the run through
        // qFatal.
        Result<UserTone> created = UserTone::create(name, payload, u"EVH"_s, clock);
        if (!created || !store.insert(*created))
            qFatal("the tone was not stored");
        return *created;
    }
    QStringList listed() const
    {
        // Names in the list model's order, newest update first.
        QStringList names;
        for (const UserTone &tone : tones.tones())
            names << tone.name;
        return names;
    }
    // Row of a tone in the list model, found by id; the sheet's methods take these row numbers.
    int row(const UserTone &tone) const { return tones.rowOf(tone.id); }
    bool renamingRow(int r) const
    {
        // Reads the renaming flag from the sheet's rows model, not the list model.
        return sheet.rows()->index(r, 0).data(ToneManagerRows::RenamingRole).toBool();
    }
};

} // namespace

class TestToneSheets : public QObject
{
    Q_OBJECT

private slots:
    void pickerListsEveryAmpByClass();
    void pickerReportsTheIdOnceThenCloses();
    void pickerCloseChoosesNothing();
    void renameIsTrimmedAndDated();
    void aNameThatReordersTextShowsIsolatedAndRenamesAsStored();
    void blankRenameKeepsTheRecord_data();
    void blankRenameKeepsTheRecord();
    void pencilMovesAndCancelKeeps();
    void trashDeletesItsRow();
    void deleteKeyDeletesTheSelectionInOneWrite();
    void deletingTheRenamedRecordEndsTheRename();
    void emptyList();
    void refusedRenameAndDeleteSayWhy();
    void storeThatIsNotOpenSaysSoInPlaceOfNoTones();

private:
    TestSettings m_settings;
};

void TestToneSheets::pickerListsEveryAmpByClass()
{
    const QList<NewToneAmpPicker::Row> rows = NewToneAmpPicker::rows();
    // 33 rows, which equals 5+11+9+4+4 from the per-class counts below, so divider rows are
    // counted in their class too.
    QCOMPARE(rows.size(), 33);
    QStringList firstIds;
    QMap<QString, int> perClass;
    QStringList lastOfClass;
    for (const NewToneAmpPicker::Row &row : rows) {
        // Only the first six rows are recorded, as id=name pairs.
        if (firstIds.size() < 6)
            firstIds << row.dspId + u"="_s + row.name;
        ++perClass[row.category.displayName()];
        // The five ids expected, one per class, show that in each class only the last row has
        // divider unset.
        if (!row.divider)
            lastOfClass << row.dspId;
    }
    QCOMPARE(firstIds,
        (QStringList { u"RolandJC120=Silver 120"_s, u"Twin=Black Duo"_s, u"ADClean=AD Clean"_s,
            u"TwoStoneSP50=Two Stone SP50"_s, u"Deluxe65=American Deluxe"_s, u"94MatchDCV2=Match DC"_s }));
    QCOMPARE(perClass.value(u"Clean"_s), 5);
    QCOMPARE(perClass.value(u"Crunch"_s), 11);
    QCOMPARE(perClass.value(u"High Gain"_s), 9);
    QCOMPARE(perClass.value(u"Acoustic"_s), 4);
    QCOMPARE(perClass.value(u"Bass"_s), 4);
    QCOMPARE(lastOfClass,
        (QStringList { u"Deluxe65"_s, u"YJM100"_s, u"6505Plus"_s, u"FlatAcoustic"_s, u"Hammer500"_s }));

    BoardFixture f;
    NewToneAmpPicker picker;
    picker.start(f.environment);
    const QVariantList sections = picker.sections();
    QStringList titles;
    for (const QVariant &section : sections)
        titles << section.toMap().value(u"title"_s).toString();
    QCOMPARE(titles, (QStringList { u"Clean"_s, u"Crunch"_s, u"High Gain"_s, u"Acoustic"_s, u"Bass"_s }));
    // Section 2, High Gain, uses bolt.fill, the same symbol the list model gives high-gain
    // records.
    QCOMPARE(sections.at(2).toMap().value(u"symbol"_s).toString(), u"bolt.fill"_s);
    // Row 2 of Crunch has the id AC Boost, with a space in it.
    QCOMPARE(sections.at(1).toMap().value(u"rows"_s).toList().at(2).toMap().value(u"dspId"_s).toString(),
        u"AC Boost"_s);
}

void TestToneSheets::pickerReportsTheIdOnceThenCloses()
{
    BoardFixture f;
    NewToneAmpPicker picker;
    picker.start(f.environment);
    QSignalSpy selected(&picker, &NewToneAmpPicker::selected);
    QSignalSpy dismissed(&picker, &NewToneAmpPicker::dismissed);
    // The choice comes before the closing.
    QStringList order;
    // These lambdas record the order of the two signals relative to each other, which the spies
    // alone cannot show.
    connect(&picker, &NewToneAmpPicker::selected, this, [&](const QString &id) { order << id; });
    connect(&picker, &NewToneAmpPicker::dismissed, this, [&] { order << u"closed"_s; });

    picker.choose(u"RolandJC120"_s);
    // A second choice after closing is ignored: one selected and one dismissed in all.
    picker.choose(u"AC Boost"_s);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toString(), u"RolandJC120"_s);
    QCOMPARE(dismissed.count(), 1);
    QCOMPARE(order, (QStringList { u"RolandJC120"_s, u"closed"_s }));
    QVERIFY(picker.isClosed());
}

void TestToneSheets::pickerCloseChoosesNothing()
{
    BoardFixture f;
    NewToneAmpPicker picker;
    picker.start(f.environment);
    QSignalSpy selected(&picker, &NewToneAmpPicker::selected);
    QSignalSpy dismissed(&picker, &NewToneAmpPicker::dismissed);
    // Closing first emits dismissed once, and a choice after that selects nothing.
    picker.close();
    picker.choose(u"Twin"_s);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(dismissed.count(), 1);
}

void TestToneSheets::renameIsTrimmedAndDated()
{
    Manager m;
    QAbstractItemModelTester tester(m.sheet.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m.listed(), (QStringList { u"Charlie"_s, u"Bravo"_s, u"Alpha"_s }));
    m.sheet.startRename(m.row(m.a));
    // The rename starts from the stored name, and only the row being renamed reports the renaming
    // role.
    QCOMPARE(m.sheet.renameText(), u"Alpha"_s);
    QVERIFY(m.renamingRow(m.row(m.a)));
    QVERIFY(!m.renamingRow(m.row(m.b)));

    // 30 s later, so the new updatedAt differs from createdAt and can be matched to the clock.
    m.clock.advance(30);
    // The leading space and tab and the trailing spaces are trimmed off on commit.
    m.sheet.setRenameText(u" \tAlpha Prime  "_s);
    QSignalSpy writes(&m.store, &UserToneStore::changed);
    m.sheet.commitRename();
    // One store write for the rename; the creation date and the payload stay as they were.
    QCOMPARE(writes.count(), 1);
    const UserTone renamed = *m.store.tone(m.a.id);
    QCOMPARE(renamed.name, u"Alpha Prime"_s);
    QCOMPARE(renamed.updatedAt, m.clock.currentDateTime());
    QCOMPARE(renamed.createdAt, m.a.createdAt);
    QCOMPARE(renamed.payloadJSON, m.a.payloadJSON);
    // Newest update first: it moves to the top, and rename mode ends.
    QCOMPARE(m.listed(), (QStringList { u"Alpha Prime"_s, u"Charlie"_s, u"Bravo"_s }));
    QVERIFY(!m.sheet.isRenaming());
    QVERIFY(!m.renamingRow(0));
}

// A name holding a directional override shows between U+2068 and U+2069 in
// its row; the rename starts from the stored name itself.
void TestToneSheets::aNameThatReordersTextShowsIsolatedAndRenamesAsStored()
{
    Manager m;
    const UserTone lead = m.add(u"Lead \u202Eevil"_s);
    QAbstractItemModelTester tester(m.sheet.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex row = m.sheet.rows()->index(m.row(lead), 0);
    QCOMPARE(row.data(UserToneListModel::NameRole).toString(), u"\u2068Lead \u202Eevil\u2069"_s);
    QCOMPARE(row.data(Qt::DisplayRole).toString(), u"\u2068Lead \u202Eevil\u2069"_s);
    m.sheet.startRename(m.row(lead));
    QCOMPARE(m.sheet.renameText(), u"Lead \u202Eevil"_s);
}

void TestToneSheets::blankRenameKeepsTheRecord_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << u"   "_s;
    QTest::newRow("tabs and spaces") << u"\t \t"_s;
}

void TestToneSheets::blankRenameKeepsTheRecord()
{
    // For each blank form, commit writes nothing, leaves the record equal to the original, ends
    // rename mode and does not beep.
    QFETCH(QString, typed);
    Manager m;
    m.sheet.startRename(m.row(m.b));
    m.sheet.setRenameText(typed);
    // The clock advance would show in updatedAt if anything were written.
    m.clock.advance(30);
    QSignalSpy writes(&m.store, &UserToneStore::changed);
    m.sheet.commitRename();
    QCOMPARE(writes.count(), 0);
    QCOMPARE(*m.store.tone(m.b.id), m.b);
    QVERIFY(!m.sheet.isRenaming());
    QCOMPARE(m.beeper.beeps, 0);
}

void TestToneSheets::pencilMovesAndCancelKeeps()
{
    Manager m;
    m.sheet.startRename(m.row(m.a));
    m.sheet.setRenameText(u"Typed for A"_s);
    // The pencil of another row moves rename mode there, dropping A's text.
    m.sheet.startRename(m.row(m.c));
    QCOMPARE(m.sheet.renameText(), u"Charlie"_s);
    QVERIFY(m.renamingRow(m.row(m.c)));
    QVERIFY(!m.renamingRow(m.row(m.a)));
    // The text typed for A is never written.
    QCOMPARE(m.store.tone(m.a.id)->name, u"Alpha"_s);

    m.sheet.setRenameText(u"Typed for C"_s);
    m.sheet.cancelRename();
    QVERIFY(!m.sheet.isRenaming());
    QCOMPARE(m.store.tone(m.c.id)->name, u"Charlie"_s);
    // Starting again shows the stored name, not the text typed before.
    m.sheet.startRename(m.row(m.c));
    QCOMPARE(m.sheet.renameText(), u"Charlie"_s);
}

void TestToneSheets::trashDeletesItsRow()
{
    Manager m;
    // Bravo is at row 1, between Charlie and Alpha.
    m.sheet.deleteTone(m.row(m.b));
    QCOMPARE(m.listed(), (QStringList { u"Charlie"_s, u"Alpha"_s }));
    QCOMPARE(m.store.tone(m.b.id), std::nullopt);
}

void TestToneSheets::deleteKeyDeletesTheSelectionInOneWrite()
{
    Manager m;
    const UserTone d = m.add(u"Delta"_s);
    QCOMPARE(m.listed(), (QStringList { u"Delta"_s, u"Charlie"_s, u"Bravo"_s, u"Alpha"_s }));
    QAbstractItemModelTester tester(m.sheet.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Click Delta, Ctrl+click Bravo, then Delete.
    m.sheet.clickRow(0, Qt::NoModifier);
    m.sheet.clickRow(2, Qt::ControlModifier);
    QCOMPARE(m.sheet.selectedIds(), (QSet<QUuid> { d.id, m.b.id }));
    QSignalSpy writes(&m.store, &UserToneStore::changed);
    // Both are deleted in one store write, and the selection is emptied.
    m.sheet.deleteSelected();
    QCOMPARE(writes.count(), 1);
    QCOMPARE(m.listed(), (QStringList { u"Charlie"_s, u"Alpha"_s }));
    QVERIFY(m.sheet.selectedIds().isEmpty());

    // Offsets are taken against the list as it stood: rows 1 and 0, not
    // whatever slides into row 0 after the first deletion.
    const UserTone e = m.add(u"Echo"_s);
    QCOMPARE(m.listed(), (QStringList { u"Echo"_s, u"Charlie"_s, u"Alpha"_s }));
    writes.clear();
    // Rows 1 and 0 are Charlie and Echo, leaving Alpha alone.
    m.sheet.deleteTones({ 1, 0 });
    QCOMPARE(writes.count(), 1);
    QCOMPARE(m.listed(), (QStringList { u"Alpha"_s }));
    QCOMPARE(m.store.tone(e.id), std::nullopt);

    // Shift+click selects a range.
    m.add(u"Foxtrot"_s);
    m.add(u"Golf"_s);
    m.sheet.clickRow(0, Qt::NoModifier);
    // Rows 0 through 2 inclusive are Golf, Foxtrot and Alpha.
    m.sheet.clickRow(2, Qt::ShiftModifier);
    QCOMPARE(m.sheet.selectedIds().size(), 3);
}

void TestToneSheets::deletingTheRenamedRecordEndsTheRename()
{
    Manager m;
    m.sheet.startRename(m.row(m.b));
    m.sheet.setRenameText(u"Never written"_s);
    // Bravo, the row being renamed, and Charlie are deleted together, leaving only Alpha.
    m.sheet.deleteTones({ m.row(m.b), m.row(m.c) });
    QVERIFY(!m.sheet.isRenaming());

    QSignalSpy writes(&m.store, &UserToneStore::changed);
    // Committing afterwards writes nothing, so the typed name is never stored.
    m.sheet.commitRename();
    QCOMPARE(writes.count(), 0);
    QCOMPARE(m.store.allTones().size(), 1);
    QCOMPARE(m.store.tone(m.b.id), std::nullopt);
}

void TestToneSheets::emptyList()
{
    BoardFixture f;
    UserToneListModel tones(&f.store);
    ToneManagerSheet sheet;
    sheet.setTones(&tones);
    sheet.start(f.environment);
    // No tones have been added to this fixture's store, so the sheet starts empty.
    QVERIFY(sheet.isEmpty());
    QSignalSpy empty(&sheet, &ToneManagerSheet::emptyChanged);
    Result<UserTone> created
        = UserTone::create(u"First"_s, SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40), u"EVH"_s, f.clock);
    QVERIFY(created);
    // Inserting into the store, not through the sheet, still clears isEmpty with one emptyChanged.
    QVERIFY(f.store.insert(*created));
    QVERIFY(!sheet.isEmpty());
    QCOMPARE(empty.count(), 1);
    QSignalSpy dismissed(&sheet, &ToneManagerSheet::dismissed);
    sheet.done();
    QCOMPARE(dismissed.count(), 1);
}

void TestToneSheets::refusedRenameAndDeleteSayWhy()
{
    Manager m;
    const QString busy = UserToneStoreError::text(UserToneStoreError::Busy);
    // A write lock held on the database file from outside the store makes its writes fail as Busy
    // until the lock is released.
    auto other = std::make_unique<OtherProgramLock>(m.store.databasePath(), OtherProgramLock::Writes);
    QSignalSpy errors(&m.sheet, &ToneManagerSheet::errorTextChanged);

    // The rename ends and the row shows the name that is stored.
    m.sheet.startRename(m.row(m.a));
    m.sheet.setRenameText(u"Alpha Prime"_s);
    m.sheet.commitRename();
    QVERIFY(!m.sheet.isRenaming());
    QCOMPARE(m.listed(), (QStringList { u"Charlie"_s, u"Bravo"_s, u"Alpha"_s }));
    // The old name in curly quotes, then the Busy text, with one errorTextChanged.
    QCOMPARE(m.sheet.errorText(), u"\u201cAlpha\u201d was not renamed. "_s + busy);
    QCOMPARE(errors.count(), 1);

    // The rows deleted stay, because they are still saved.
    m.sheet.deleteTone(m.row(m.b));
    QCOMPARE(m.sheet.errorText(), u"The tone was not deleted. "_s + busy);
    // Two rows at once give the plural message.
    m.sheet.deleteTones({ 0, 1 });
    QCOMPARE(m.sheet.errorText(), u"The tones were not deleted. "_s + busy);
    QCOMPARE(m.listed(), (QStringList { u"Charlie"_s, u"Bravo"_s, u"Alpha"_s }));
    m.sheet.dismissError();
    QVERIFY(m.sheet.errorText().isEmpty());

    // Once the file is free, the same actions go through and say nothing.
    other.reset();
    // 30 s later, the renamed Alpha Prime has the newest date and lists first, and Bravo is gone.
    m.clock.advance(30);
    m.sheet.startRename(m.row(m.a));
    m.sheet.setRenameText(u"Alpha Prime"_s);
    m.sheet.commitRename();
    m.sheet.deleteTone(m.row(m.b));
    QCOMPARE(m.listed(), (QStringList { u"Alpha Prime"_s, u"Charlie"_s }));
    QVERIFY(m.sheet.errorText().isEmpty());
}

void TestToneSheets::storeThatIsNotOpenSaysSoInPlaceOfNoTones()
{
    BoardFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"UserTones.sqlite"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8400 bytes of plain text in place of a database file.
        file.write(QByteArray("not a database, not at all. ").repeated(300));
    }
    UserToneStore damaged(path);
    UserToneListModel tones(&damaged);
    ToneManagerSheet sheet;
    sheet.setTones(&tones);
    sheet.start(f.environment);
    // Before the store opens, the empty text is the plain no-tones one.
    QCOMPARE(sheet.emptyText(), u"No saved tones"_s);
    QSignalSpy texts(&sheet, &ToneManagerSheet::emptyTextChanged);

    // The open runs only when the manual clock's due work runs; until then the list model is
    // loading and the sheet says so.
    damaged.openInBackground(f.clock);
    QVERIFY(tones.isLoading());
    QCOMPARE(sheet.emptyText(), u"Opening your saved tones\u2026"_s);
    f.clock.runDue();
    // The damaged file leaves the store Unavailable, and its text, naming the damage and the
    // native path, replaces the empty text.
    QCOMPARE(damaged.state(), UserToneStore::State::Unavailable);
    QVERIFY(sheet.isEmpty());
    QVERIFY(!tones.isLoading());
    QCOMPARE(tones.error(), damaged.unavailableText());
    QCOMPARE(sheet.emptyText(), damaged.unavailableText());
    QVERIFY(sheet.emptyText().contains(UserToneStoreError::text(UserToneStoreError::Damaged)));
    QVERIFY(sheet.emptyText().contains(QDir::toNativeSeparators(path)));
    // At least two changes: to the opening text and then to the unavailable text.
    QVERIFY(texts.count() >= 2);
}

QTEST_MAIN(TestToneSheets)
#include "tst_tonesheets.moc"
