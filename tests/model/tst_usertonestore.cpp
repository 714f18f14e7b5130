// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LogCapture.h"
#include "ManualClock.h"
#include "OtherProgramLock.h"
#include "TestSettings.h"
#include "UserToneStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Two meta fields come from the name (the name itself and "id-" followed by it), so each name
// gives a different payload. Tests later compare a stored tone's decoded payload with
// payloadNamed(tone.name).
ZozavTonePayload payloadNamed(const QString &name)
{
    ZozavTonePayload payload;
    payload.bpm = 96.5f;
    payload.extraGain = 0.2f;
    payload.sigpath = {
        { true, u"bias.noisegate"_s, { { 0, 0.5f }, { 1, 0.25f } } },
        { true, u"EVH"_s, { { 0, 0.9f }, { 1, 0.1f }, { 2, 0.45f }, { 3, 0.6f }, { 4, 0.7f } } },
    };
    payload.meta = { name, QString(), u"a description"_s, u"0"_s, u"id-"_s + name };
    return payload;
}

// Creates the record at the clock's current time with "EVH" as the default amp. A test that needs
// distinct update times advances the clock between calls.
UserTone makeTone(const QString &name, ManualClock &clock, const QString &amp = u"EVH"_s)
{
    Result<UserTone> tone = UserTone::create(name, payloadNamed(name), amp, clock);
    Q_ASSERT(tone);
    return *tone;
}

// Keeps the list's order, so comparing the result with a QStringList checks which tones came back
// and also their order.
QStringList names(const QList<UserTone> &tones)
{
    QStringList result;
    for (const UserTone &tone : tones)
        result << tone.name;
    return result;
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same here. Tests that need the file to exist check for non-empty bytes first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on the file through a connection of its own, as another
// program (or another version of this one) would.
bool runSql(const QString &path, const QStringList &statements)
{
    // Qt's removeDatabase expects no QSqlDatabase or QSqlQuery for the name to be alive, which is
    // why they live in the inner block and removal comes after it.
    const QString name = u"tst.raw"_s;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            // After the first failure the remaining statements are skipped but the loop still runs
            // out. The result is false if the open or any statement failed.
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        // Releases the statement before the connection is closed.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A SHA-256 hex digest of the whole file, used to show that a store that refused a file left it
// byte-for-byte unchanged.
QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
}

// A store of 30 tones, each with a payload of about a kilobyte, closed again.
QList<UserTone> writeThirtyTones(const QString &path, ManualClock &clock)
{
    QList<UserTone> tones;
    // The store is destroyed on return, which closes the file before the caller damages or reopens
    // it.
    UserToneStore store(path);
    if (!store.open())
        qFatal("the store did not open");
    for (int i = 0; i < 30; ++i) {
        // Advancing before each create gives every tone its own, later time, so the newest-first
        // order is fixed.
        clock.advance(1);
        ZozavTonePayload payload = payloadNamed(u"tone %1"_s.arg(i));
        // A 900-character description of one letter, cycling with i % 26 (i = 27 gives 'b'), makes
        // the file span many 4096-byte pages, so "the middle page" and "half the file" are real
        // cuts.
        payload.meta.description = QString(900, QChar(u'a' + i % 26));
        Result<UserTone> tone = UserTone::create(payload.meta.name, payload, u"EVH"_s, clock);
        if (!tone || !store.insert(*tone))
            qFatal("the tone was not saved");
        tones << *tone;
    }
    return tones;
}

// Overwrites one page (counted from 1) with random bytes, as
// `dd if=/dev/urandom bs=4096 seek=N-1 count=1 conv=notrunc` does.
void overwritePage(const QString &path, int number)
{
    const qint64 page = 4096;
    // A fixed seed makes the overwritten bytes the same on every run.
    QRandomGenerator random(20);
    QByteArray bytes(int(page), Qt::Uninitialized);
    // fillRange counts 32-bit words, so 4096 / 4 = 1024 words fill the whole page.
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QFile file(path);
    // Pages are counted from 1 and taken as 4096 bytes each, so page 3 starts at offset (3 - 1) *
    // 4096 = 8192.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((number - 1) * page)
        || file.write(bytes) != bytes.size())
        qFatal("the page was not written");
}

// The page where a table of the file starts, or 0.
int rootPage(const QString &path, const QString &table)
{
    const QString name = u"tst.rootpage"_s;
    int root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // sqlite_master has one row per table, naming the page where its tree starts; 0 is
            // returned when the table or file is not found.
            query.prepare(u"SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = :name"_s);
            query.bindValue(u":name"_s, table);
            if (query.exec() && query.next())
                root = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return root;
}

// Tells every connection to the file that another one changed it (SQLite's
// change counter, in the file's header), so none trusts what it has read.
void markChangedByAnotherProgram(const QString &path)
{
    QFile file(path);
    // Offset 24 is where SQLite's header keeps its four-byte, big-endian file change counter.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(24))
        qFatal("the header was not read");
    QByteArray counter = file.read(4);
    // The counter is read, raised by one (5 becomes 6) and written back in the same byte order, so
    // an open connection sees that its cached pages may be stale.
    quint32 value = qFromBigEndian<quint32>(counter.constData()) + 1;
    qToBigEndian(value, counter.data());
    if (!file.seek(24) || file.write(counter) != 4)
        qFatal("the header was not written");
}

// The ways a file of saved tones arrives damaged, made from a store of 30.
enum class Damage { None, Emptied, CutInHalf, CutInsideTheHeader, RandomBytes, OneBadPage, NewerSchema };

// Each case changes the file on disk under its path; the resize cases work on the QFile without
// opening it.
void damage(const QString &path, Damage how)
{
    const qint64 size = QFileInfo(path).size();
    const qint64 page = 4096;
    QFile file(path);
    switch (how) {
    case Damage::None:
        return;
    case Damage::Emptied:
        file.resize(0);
        return;
    case Damage::CutInHalf:
        // Keeps half of the whole pages, rounded down: a 40-page file of 163840 bytes becomes 20
        // pages, 81920 bytes.
        file.resize(size / page / 2 * page);
        return;
    case Damage::CutInsideTheHeader:
        // 50 bytes is shorter than SQLite's 100-byte file header.
        file.resize(50);
        return;
    case Damage::RandomBytes: {
        // The whole file is replaced by seeded random bytes of the same length.
        QRandomGenerator random(7);
        QByteArray bytes(int(size), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("the file was not written");
        return;
    }
    case Damage::OneBadPage:
        // A page in the middle of the file.
        overwritePage(path, int(size / page / 2) + 1);
        return;
    case Damage::NewerSchema:
        // Raises user_version one past the store's schema version through a separate connection,
        // leaving the tones themselves intact.
        if (!runSql(path, { u"PRAGMA user_version = %1"_s.arg(UserToneStore::schemaVersion + 1) }))
            qFatal("the version was not written");
        return;
    }
}

// Gives -1 when the file cannot be opened or queried; a file that never had a version set reads as
// 0, as the empty-file test expects.
int userVersion(const QString &path)
{
    const QString name = u"tst.version"_s;
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(u"PRAGMA user_version"_s) && query.next())
                version = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

} // namespace

// Every test works on its own database file in a fresh temporary folder, through UserToneStore
// and, where a test needs it, through raw SQLite connections standing in for other programs.
class TestUserToneStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void savedToneSurvivesReopening();
    void listsNewestUpdateFirst();
    void favouritesQuery();
    void changeSignalAfterEveryWrite();
    void failedWritesChangeNothing();
    void toneWithoutContentIsRefused();
    void unreadablePayloadHidesNoOtherTone();
    void newerDatabaseIsRefusedAndUntouched();
    void fileThatIsNoDatabaseIsRefusedAndUntouched();
    void emptyDatabaseIsUpgraded();
    void failedUpgradeLeavesDatabaseAsItWas();
    void twoStoresOnOneFile();
    void defaultLocationIsTheAppDataFolder();
    void closedStoreReportsErrors();
    void removesSeveralInOneWrite();
    void toneWithoutAmpIsStored();
    void removingSeveralIsAllOrNothing_data();
    void removingSeveralIsAllOrNothing();
    void damagedFiles_data();
    void damagedFiles();
    void fileDamagedWhileOpenTakesNoMoreWrites();
    void busyFileOpensOnceTheOtherProgramLetsGo();
    void busyFileIsGivenUpAfterAFewAttempts();
    void writesWhileAnotherProgramHoldsTheFile();
    void errorKinds_data();
    void errorKinds();

private:
    TestSettings m_settings;
    // Held by pointer so init() can replace it before each test; replacing it deletes the previous
    // folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Qt Test calls init() before every test function, so no test sees another's database.
void TestUserToneStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"tones.sqlite"_s);
}

void TestUserToneStore::savedToneSurvivesReopening()
{
    ManualClock clock;
    // Accented letters and an emoji outside the Basic Multilingual Plane check that any Unicode
    // text round-trips in the name.
    UserTone tone = makeTone(u"Lead \u00e9t\u00e9 \U0001F3B8"_s, clock, u"AC Boost"_s);
    tone.isFavorited = true;
    // 86,400,123 ms is one day plus 123 ms, so a stored date that loses its milliseconds would
    // fail the comparison.
    tone.updatedAt = tone.createdAt.addMSecs(86'400'123);
    {
        UserToneStore store(m_path);
        QVERIFY(store.open());
        QVERIFY(store.insert(tone));
    }
    UserToneStore reopened(m_path);
    const Result<void> opened = reopened.open();
    QVERIFY2(opened, qPrintable(opened ? QString() : opened.error()));
    const auto read = reopened.tone(tone.id);
    QVERIFY(read);
    QCOMPARE(read->id, tone.id);
    QCOMPARE(read->name, tone.name);
    QCOMPARE(read->createdAt, tone.createdAt);
    QCOMPARE(read->updatedAt, tone.updatedAt);
    QCOMPARE(read->payloadJSON, tone.payloadJSON);
    QCOMPARE(read->ampCategory, u"crunch"_s);
    QCOMPARE(read->ampDspId, u"AC Boost"_s);
    QCOMPARE(read->isFavorited, true);
    QVERIFY(*read == tone);
    QCOMPARE(*read->payload(), payloadNamed(tone.name));
    // Opening a new file must leave it at the store's current schema version.
    QCOMPARE(userVersion(m_path), UserToneStore::schemaVersion);
}

void TestUserToneStore::listsNewestUpdateFirst()
{
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    UserTone first = makeTone(u"first"_s, clock);
    clock.advance(10);
    const UserTone second = makeTone(u"second"_s, clock);
    clock.advance(10);
    const UserTone third = makeTone(u"third"_s, clock);
    // Inserting out of time order (second, first, third) shows that the listing is sorted by
    // update time, not by insertion.
    QVERIFY(store.insert(second));
    QVERIFY(store.insert(first));
    QVERIFY(store.insert(third));
    QCOMPARE(names(store.allTones()), (QStringList { u"third"_s, u"second"_s, u"first"_s }));

    // Renaming the oldest and stamping it brings it to the top; nothing else
    // about it changes.
    clock.advance(10);
    first.name = u"renamed"_s;
    first.updatedAt = clock.currentDateTime();
    QVERIFY(store.update(first));
    QCOMPARE(names(store.allTones()), (QStringList { u"renamed"_s, u"third"_s, u"second"_s }));
    // Reading the renamed tone back must give a record equal to the one written, so update stores
    // every field.
    QCOMPARE(*store.tone(first.id), first);
}

void TestUserToneStore::favouritesQuery()
{
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    QList<UserTone> tones;
    for (const QString &name : { u"a"_s, u"b"_s, u"c"_s, u"d"_s }) {
        tones << makeTone(name, clock);
        clock.advance(1);
    }
    tones[0].isFavorited = true;
    tones[2].isFavorited = true;
    for (const UserTone &tone : std::as_const(tones))
        QVERIFY(store.insert(tone));
    // Tones a to d are one second apart and a and c are favourites; newest first gives c, then a.
    QCOMPARE(names(store.favoritedTones()), (QStringList { u"c"_s, u"a"_s }));

    tones[2].isFavorited = false;
    QVERIFY(store.update(tones[2]));
    QCOMPARE(names(store.favoritedTones()), QStringList { u"a"_s });
    // Unfavouriting only hides a tone from the favourites; all four stay in the full list.
    QCOMPARE(store.allTones().size(), 4);
}

void TestUserToneStore::changeSignalAfterEveryWrite()
{
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    QSignalSpy spy(&store, &UserToneStore::changed);
    UserTone tone = makeTone(u"x"_s, clock);

    // The write is already readable, by this store and by a fresh one, when
    // the signal arrives.
    int seenInSignal = -1;
    // The slot opens a second store on the same file while the signal is being delivered. Its
    // count proves the write was committed before changed was emitted: 1 after the insert, 0 after
    // the removal.
    connect(&store, &UserToneStore::changed, this, [&] {
        UserToneStore other(m_path);
        seenInSignal = other.open() ? int(other.allTones().size()) : -1;
    });
    QVERIFY(store.insert(tone));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seenInSignal, 1);

    tone.isFavorited = true;
    QVERIFY(store.update(tone));
    QCOMPARE(spy.count(), 2);

    QVERIFY(store.remove(tone.id));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(seenInSignal, 0);
    QVERIFY(store.allTones().isEmpty());
}

void TestUserToneStore::failedWritesChangeNothing()
{
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    const UserTone tone = makeTone(u"kept"_s, clock);
    QVERIFY(store.insert(tone));
    QSignalSpy spy(&store, &UserToneStore::changed);

    // A second tone given the first one's id must be refused, not merge with or replace the stored
    // one.
    UserTone duplicate = makeTone(u"duplicate"_s, clock);
    duplicate.id = tone.id;
    const Result<void> inserted = store.insert(duplicate);
    QVERIFY(!inserted);
    QVERIFY(!inserted.error().isEmpty());

    const UserTone unsaved = makeTone(u"never saved"_s, clock);
    // update does not insert a missing record, and remove of an unknown id is an error, not a
    // silent no-op.
    const Result<void> updated = store.update(unsaved);
    QVERIFY(!updated);
    QVERIFY(!updated.error().isEmpty());
    const Result<void> removed = store.remove(unsaved.id);
    QVERIFY(!removed);
    QVERIFY(!removed.error().isEmpty());

    // None of the three failed writes emits changed, and the store still holds exactly the first
    // tone.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(store.allTones(), QList<UserTone> { tone });
}

void TestUserToneStore::toneWithoutContentIsRefused()
{
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    QSignalSpy spy(&store, &UserToneStore::changed);

    UserTone empty = makeTone(u"empty"_s, clock);
    empty.payloadJSON.clear();
    // An empty payload is refused on insert, with an error naming the cause.
    const Result<void> refused = store.insert(empty);
    QVERIFY(!refused);
    QVERIFY(refused.error().contains(u"empty"_s));
    QVERIFY(store.allTones().isEmpty());

    // Saving over a stored tone with no content keeps what was stored.
    const UserTone stored = makeTone(u"stored"_s, clock);
    QVERIFY(store.insert(stored));
    UserTone cleared = stored;
    cleared.payloadJSON.clear();
    QVERIFY(!store.update(cleared));
    QCOMPARE(store.tone(stored.id)->payloadJSON, stored.payloadJSON);

    UserTone undated = makeTone(u"undated"_s, clock);
    undated.createdAt = QDateTime();
    // A record without a valid creation date or without an id is refused as well; the one signal
    // counted comes from inserting "stored".
    QVERIFY(!store.insert(undated));
    UserTone anonymous = makeTone(u"anonymous"_s, clock);
    anonymous.id = QUuid();
    QVERIFY(!store.insert(anonymous));
    QCOMPARE(spy.count(), 1);
}

void TestUserToneStore::unreadablePayloadHidesNoOtherTone()
{
    ManualClock clock;
    const UserTone before = makeTone(u"before"_s, clock);
    clock.advance(1);
    UserTone corrupt = makeTone(u"corrupt"_s, clock);
    // The store takes this unparseable payload on insert; the rest of the test shows it is kept
    // and listed as stored.
    corrupt.payloadJSON = "{\"sigpath\": [ not json";
    clock.advance(1);
    const UserTone after = makeTone(u"after"_s, clock);
    {
        UserToneStore store(m_path);
        QVERIFY(store.open());
        QVERIFY(store.insert(before));
        QVERIFY(store.insert(corrupt));
        QVERIFY(store.insert(after));
    }
    // Rows that only another program could have left behind: an id that is
    // no UUID, and dates stored as text.
    QVERIFY(runSql(m_path,
        {
            u"INSERT INTO UserTone VALUES ('not-a-uuid', 'stray', 0, 0, x'7b7d', 'clean', 'Twin', 0)"_s,
            u"INSERT INTO UserTone VALUES ('00000000-0000-4000-8000-000000000001', 'odd dates', "
            "'yesterday', 'today', x'00ff', 'bogus', 'Twin', 1)"_s,
        }));

    UserToneStore store(m_path);
    QVERIFY(store.open());
    QList<UserTone> tones;
    {
        // The record without an identity is left out of the list, and the log
        // says which one.
        const LogCapture log;
        // The row whose id is not a UUID is left out, and one warning names its id.
        tones = store.allTones();
        QCOMPARE(log.texts(QtWarningMsg, u"ampwright.model"_s),
            QStringList { u"saved tones: skipped a record with the id \"not-a-uuid\""_s });
        // Listing again (every view does) says nothing new.
        QCOMPARE(store.allTones().size(), tones.size());
        QCOMPARE(store.favoritedTones().size(), 1);
        QCOMPARE(log.texts(QtWarningMsg, u"ampwright.model"_s).size(), 1);
    }
    // The "odd dates" row sorts after the three tones with valid times.
    QCOMPARE(names(tones), (QStringList { u"after"_s, u"corrupt"_s, u"before"_s, u"odd dates"_s }));
    QCOMPARE(*tones[0].payload(), payloadNamed(u"after"_s));
    QVERIFY(!tones[1].payload());
    QCOMPARE(tones[1].payloadJSON, corrupt.payloadJSON);
    QCOMPARE(*tones[2].payload(), payloadNamed(u"before"_s));
    // The row with text dates and an odd category still lists, with an unreadable payload, an
    // invalid creation date and the Clean fallback for "bogus".
    QVERIFY(!tones[3].payload());
    QVERIFY(!tones[3].createdAt.isValid());
    QCOMPARE(tones[3].gainCategory(), AmpGainCategory::Clean);

    // The damaged record can still be renamed and deleted, and changing the
    // others leaves it in place.
    UserTone renamed = tones[1];
    renamed.name = u"corrupt, renamed"_s;
    // Renaming writes the record with its unreadable payload unchanged, as the reopened store
    // confirms below.
    QVERIFY(store.update(renamed));
    QVERIFY(store.remove(before.id));
    UserToneStore reopened(m_path);
    QVERIFY(reopened.open());
    QCOMPARE(names(reopened.allTones()), (QStringList { u"after"_s, u"corrupt, renamed"_s, u"odd dates"_s }));
    QCOMPARE(reopened.tone(corrupt.id)->payloadJSON, corrupt.payloadJSON);
}

void TestUserToneStore::newerDatabaseIsRefusedAndUntouched()
{
    const int newer = UserToneStore::schemaVersion + 1;
    // Writes a table of another shape with one row and marks the file one version newer than the
    // store knows.
    QVERIFY(runSql(m_path,
        {
            u"CREATE TABLE UserTone (id TEXT PRIMARY KEY, name TEXT, colour TEXT)"_s,
            u"INSERT INTO UserTone VALUES ('00000000-0000-4000-8000-000000000002', 'future', 'red')"_s,
            u"PRAGMA user_version = %1"_s.arg(newer),
        }));
    const QByteArray bytes = fileBytes(m_path);
    QVERIFY(!bytes.isEmpty());

    UserToneStore store(m_path);
    QSignalSpy spy(&store, &UserToneStore::changed);
    const Result<void> opened = store.open();
    QVERIFY(!opened);
    QVERIFY2(opened.error().contains(u"newer"_s), qPrintable(opened.error()));
    // A refused open leaves the store closed: reads give nothing, writes fail and changed is not
    // emitted.
    QVERIFY(!store.isOpen());
    QVERIFY(store.allTones().isEmpty());
    ManualClock clock;
    QVERIFY(!store.insert(makeTone(u"blocked"_s, clock)));
    QCOMPARE(spy.count(), 0);

    // The file must be byte-for-byte as before, with no rollback journal or write-ahead log left
    // beside it, so the refusal happened before any write began.
    QCOMPARE(fileBytes(m_path), bytes);
    QVERIFY(!QFile::exists(m_path + u"-journal"_s));
    QVERIFY(!QFile::exists(m_path + u"-wal"_s));
    QCOMPARE(userVersion(m_path), newer);
}

void TestUserToneStore::fileThatIsNoDatabaseIsRefusedAndUntouched()
{
    // 200 copies of a line of plain text give a file of several kilobytes that cannot be read as a
    // database.
    const QByteArray garbage = QByteArray("These are not the tones you are looking for.\n").repeated(200);
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    UserToneStore store(m_path);
    const Result<void> opened = store.open();
    QVERIFY(!opened);
    QVERIFY(!opened.error().isEmpty());
    QVERIFY(!store.isOpen());
    QCOMPARE(fileBytes(m_path), garbage);
}

void TestUserToneStore::emptyDatabaseIsUpgraded()
{
    // A database from before the first schema: an empty file.
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A zero-length file reads as user_version 0, so opening it must run the upgrade from the
    // first step.
    QCOMPARE(userVersion(m_path), 0);
    ManualClock clock;
    const UserTone tone = makeTone(u"first"_s, clock);
    {
        UserToneStore store(m_path);
        QVERIFY(store.open());
        QCOMPARE(userVersion(m_path), UserToneStore::schemaVersion);
        QVERIFY(store.insert(tone));
    }
    // Opening it again runs no step twice.
    UserToneStore store(m_path);
    // The second open finds the file at the current version and must not run the steps again; a
    // repeated table creation would make it fail.
    const Result<void> opened = store.open();
    QVERIFY2(opened, qPrintable(opened ? QString() : opened.error()));
    QCOMPARE(store.allTones(), QList<UserTone> { tone });
}

void TestUserToneStore::failedUpgradeLeavesDatabaseAsItWas()
{
    // Version 0, but a table of that name already exists: the first step
    // fails and is rolled back as a whole.
    QVERIFY(runSql(
        m_path, { u"CREATE TABLE UserTone (something TEXT)"_s, u"INSERT INTO UserTone VALUES ('kept')"_s }));
    const QByteArray bytes = fileBytes(m_path);
    UserToneStore store(m_path);
    const Result<void> opened = store.open();
    QVERIFY(!opened);
    QVERIFY(!opened.error().isEmpty());
    QVERIFY(!store.isOpen());
    QCOMPARE(userVersion(m_path), 0);
    // Equal bytes and version 0 show that the failed step left nothing behind.
    QCOMPARE(fileBytes(m_path), bytes);
}

void TestUserToneStore::twoStoresOnOneFile()
{
    ManualClock clock;
    UserToneStore writer(m_path);
    UserToneStore reader(m_path);
    QVERIFY(writer.open());
    // Each store has a connection of its own: the reader sees the writer's insert, and still reads
    // after the writer is closed.
    QVERIFY(reader.open());
    const UserTone tone = makeTone(u"shared"_s, clock);
    QVERIFY(writer.insert(tone));
    QCOMPARE(reader.allTones(), QList<UserTone> { tone });
    writer.close();
    QVERIFY(!writer.isOpen());
    QCOMPARE(reader.tone(tone.id), std::optional<UserTone>(tone));
}

void TestUserToneStore::defaultLocationIsTheAppDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    UserToneStore store;
    QVERIFY(store.databasePath().startsWith(folder + u'/'));
    QCOMPARE(store.databasePath(), UserToneStore::defaultDatabasePath());
    // The file is removed first, so open() must create it in the default folder; the test removes
    // it again at the end.
    QFile::remove(store.databasePath());
    QVERIFY(store.open());
    QVERIFY(QFile::exists(store.databasePath()));
    store.close();
    QVERIFY(QFile::remove(store.databasePath()));
}

void TestUserToneStore::closedStoreReportsErrors()
{
    UserToneStore store(m_path);
    // A read says why it found nothing in the log; a write in its result.
    QTest::ignoreMessage(QtWarningMsg, "saved tones: The saved tones are not open.");
    QVERIFY(store.allTones().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, "saved tones: The saved tones are not open.");
    QVERIFY(!store.tone(QUuid::createUuid()));
    QTest::ignoreMessage(QtWarningMsg, "saved tones: The saved tones are not open.");
    const Result<void> removed = store.remove(QUuid::createUuid());
    QVERIFY(!removed);
    QVERIFY(!removed.error().isEmpty());
}

void TestUserToneStore::removesSeveralInOneWrite()
{
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    QList<UserTone> tones;
    for (const QString &name : { u"a"_s, u"b"_s, u"c"_s, u"d"_s }) {
        clock.advance(1);
        tones << makeTone(name, clock);
        QVERIFY(store.insert(tones.last()));
    }
    QSignalSpy spy(&store, &UserToneStore::changed);
    // A listener that reads in the signal sees every deletion at once.
    QStringList seenInSignal;
    // The slot lists the tones while the signal is delivered, so it shows the state after the
    // whole batch.
    connect(&store, &UserToneStore::changed, this, [&] { seenInSignal = names(store.allTones()); });

    // The same id twice is one deletion, not a missing record.
    QVERIFY(store.remove(QList<QUuid> { tones[3].id, tones[1].id, tones[3].id }));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seenInSignal, (QStringList { u"c"_s, u"a"_s }));

    UserToneStore reopened(m_path);
    QVERIFY(reopened.open());
    QCOMPARE(names(reopened.allTones()), (QStringList { u"c"_s, u"a"_s }));

    // Nothing to delete: no write, no signal.
    QVERIFY(store.remove(QList<QUuid> {}));
    QCOMPARE(spy.count(), 1);
}

void TestUserToneStore::removingSeveralIsAllOrNothing_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("missingLast");
    QTest::newRow("one id is not stored") << false << true;
    QTest::newRow("store closed") << true << false;
}

// Either a's and b's deletions are undone because a third id is unknown, or the store is closed;
// in both cases nothing is deleted and no signal is sent, as a reopened store still finds both
// tones.
void TestUserToneStore::removingSeveralIsAllOrNothing()
{
    QFETCH(bool, closed);
    QFETCH(bool, missingLast);
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    const UserTone a = makeTone(u"a"_s, clock);
    const UserTone b = makeTone(u"b"_s, clock);
    QVERIFY(store.insert(a));
    QVERIFY(store.insert(b));
    QList<QUuid> ids { a.id, b.id };
    if (missingLast)
        ids << makeTone(u"never saved"_s, clock).id;
    if (closed)
        store.close();
    QSignalSpy spy(&store, &UserToneStore::changed);

    const Result<void> removed = store.remove(ids);
    QVERIFY(!removed);
    QVERIFY(!removed.error().isEmpty());
    QCOMPARE(spy.count(), 0);

    UserToneStore reopened(m_path);
    QVERIFY(reopened.open());
    QCOMPARE(reopened.allTones().size(), 2);
}

void TestUserToneStore::toneWithoutAmpIsStored()
{
    // A chain without an amp is saved with no amp id (a null text).
    ManualClock clock;
    UserToneStore store(m_path);
    QVERIFY(store.open());
    // A null amp id gives the "clean" category and must be storable.
    UserTone tone = makeTone(u"no amp"_s, clock, QString());
    QVERIFY(tone.ampDspId.isNull());
    QVERIFY(store.insert(tone));
    tone.name = QString();
    // A tone with a null name can also be written, and the null amp id reads back equal to an
    // empty QString.
    QVERIFY(store.update(tone));
    const std::optional<UserTone> stored = store.tone(tone.id);
    QVERIFY(stored);
    QCOMPARE(stored->ampDspId, QString());
    QCOMPARE(stored->ampCategory, u"clean"_s);
}

// Each row names one kind of damage, the state the store must reach after opening in the
// background, and the problem() it must then report. Rows that open expect Other.
void TestUserToneStore::damagedFiles_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<UserToneStore::State>("state");
    QTest::addColumn<UserToneStoreError::Kind>("problem");

    using State = UserToneStore::State;
    using Kind = UserToneStoreError::Kind;
    QTest::newRow("whole") << Damage::None << State::Open << Kind::Other;
    // A file of no bytes was never written: it opens as a new store, and
    // nothing is lost.
    QTest::newRow("empty") << Damage::Emptied << State::Open << Kind::Other;
    QTest::newRow("cut in half") << Damage::CutInHalf << State::Unavailable << Kind::Damaged;
    QTest::newRow("cut inside the header")
        << Damage::CutInsideTheHeader << State::Unavailable << Kind::Damaged;
    QTest::newRow("random bytes") << Damage::RandomBytes << State::Unavailable << Kind::Damaged;
    QTest::newRow("one bad page") << Damage::OneBadPage << State::Unavailable << Kind::Damaged;
    QTest::newRow("newer schema") << Damage::NewerSchema << State::Unavailable << Kind::NewerVersion;
}

void TestUserToneStore::damagedFiles()
{
    QFETCH(Damage, damage);
    QFETCH(UserToneStore::State, state);
    QFETCH(UserToneStoreError::Kind, problem);
    ManualClock clock;
    const QList<UserTone> saved = writeThirtyTones(m_path, clock);
    ::damage(m_path, damage);
    const QByteArray before = fileHash(m_path);
    const UserTone next = makeTone(u"next"_s, clock);
    {
        // As the application opens it: in the background, on the clock.
        UserToneStore store(m_path);
        QSignalSpy changed(&store, &UserToneStore::changed);
        // openInBackground only schedules the open on the manual clock; nothing happens until
        // runDue(), so the state is still Opening.
        store.openInBackground(clock);
        QCOMPARE(store.state(), UserToneStore::State::Opening);
        clock.runDue();
        QCOMPARE(store.state(), state);
        QCOMPARE(store.problem(), problem);
        if (state == UserToneStore::State::Open) {
            QCOMPARE(changed.count(), 1);
            // An intact file lists all 30 tones; an emptied one opens as a new, empty store. The
            // early return skips the unchanged-file checks, since the insert writes to the file.
            QCOMPARE(store.allTones().size(), damage == Damage::None ? saved.size() : 0);
            QVERIFY(store.insert(next));
            return;
        }
        // Nothing reads, nothing is written, and the user is told why and
        // where the file is.
        QVERIFY(store.allTones().isEmpty());
        const Result<void> inserted = store.insert(next);
        QVERIFY(!inserted);
        // A refused write returns the kind's own text, not SQLite's message.
        QCOMPARE(inserted.error(), UserToneStoreError::text(problem));
        QVERIFY(!store.remove(saved.first().id));
        QCOMPARE(changed.count(), 0);
        QVERIFY2(store.unavailableText().contains(UserToneStoreError::text(problem)),
            qPrintable(store.unavailableText()));
        QVERIFY(store.unavailableText().contains(QDir::toNativeSeparators(m_path)));

        // Trying again changes nothing either.
        QVERIFY(!store.open());
        QCOMPARE(store.problem(), problem);
    }
    QCOMPARE(fileHash(m_path), before);
    QVERIFY(!QFile::exists(m_path + u"-journal"_s));
    QVERIFY(!QFile::exists(m_path + u"-wal"_s));
}

// The file is damaged under an open store (a disk failing, another
// program): the write that finds it fails in the user's words, and nothing
// more is written into the file.
void TestUserToneStore::fileDamagedWhileOpenTakesNoMoreWrites()
{
    ManualClock clock;
    const QList<UserTone> saved = writeThirtyTones(m_path, clock);
    // Page 1 holds SQLite's schema, so a table's tree starts past it; the check makes sure the
    // page overwritten below is not the header.
    const int root = rootPage(m_path, u"UserTone"_s);
    QVERIFY(root > 1);
    UserToneStore store(m_path);
    QVERIFY(store.open());
    QCOMPARE(store.allTones().size(), saved.size());
    QSignalSpy states(&store, &UserToneStore::stateChanged);
    QSignalSpy changed(&store, &UserToneStore::changed);
    // The table's first page is overwritten while the store is open, and the change counter is
    // raised so the store's connection drops its cached pages and reads the damaged one.
    overwritePage(m_path, root);
    markChangedByAnotherProgram(m_path);
    const QByteArray before = fileHash(m_path);
    const QString damaged = UserToneStoreError::text(UserToneStoreError::Damaged);
    {
        const LogCapture log;
        const Result<void> inserted = store.insert(makeTone(u"next"_s, clock));
        QVERIFY(!inserted);
        // The write fails with the Damaged text; the log keeps SQLite's own wording, which names
        // the image as malformed.
        QCOMPARE(inserted.error(), damaged);
        const QStringList logged = log.texts(QtWarningMsg, u"ampwright.model"_s);
        QVERIFY2(!logged.isEmpty() && logged.constFirst().contains(u"malformed"_s),
            qPrintable(logged.join(u'\n')));
    }
    QCOMPARE(store.state(), UserToneStore::State::Unavailable);
    QCOMPARE(store.problem(), UserToneStoreError::Damaged);
    // One state change, to Unavailable; from then on every write returns the Damaged text without
    // touching the file.
    QCOMPARE(states.count(), 1);
    QVERIFY(store.unavailableText().contains(damaged));

    // Nothing more goes in, whatever the write.
    UserTone renamed = saved.last();
    renamed.name = u"renamed"_s;
    const Result<void> updated = store.update(renamed);
    QVERIFY(!updated);
    QCOMPARE(updated.error(), damaged);
    QVERIFY(!store.remove(saved.last().id));
    QVERIFY(!store.remove(QList<QUuid> { saved[1].id, saved[2].id }));
    QVERIFY(store.allTones().isEmpty());
    // Reads stopped giving tones once.
    QCOMPARE(changed.count(), 1);
    store.close();
    QCOMPARE(fileHash(m_path), before);
    QVERIFY(!QFile::exists(m_path + u"-journal"_s));
}

void TestUserToneStore::busyFileOpensOnceTheOtherProgramLetsGo()
{
    ManualClock clock;
    const QList<UserTone> saved = writeThirtyTones(m_path, clock);
    OtherProgramLock other(m_path, OtherProgramLock::Exclusive);

    UserToneStore store(m_path);
    QSignalSpy states(&store, &UserToneStore::stateChanged);
    QSignalSpy changed(&store, &UserToneStore::changed);
    // The other program holds the file exclusively, so every open attempt fails as busy.
    store.openInBackground(clock);
    // Nothing is tried on the caller's turn.
    QCOMPARE(store.state(), UserToneStore::State::Opening);
    QCOMPARE(clock.pendingCount(), 1);
    // Each attempt fails at once, and the next one waits on the clock.
    clock.runDue();
    QCOMPARE(store.state(), UserToneStore::State::Opening);
    QCOMPARE(clock.nextDue(), UserToneStore::busyRetryDelays[0]);
    clock.advance(UserToneStore::busyRetryDelays[0]);
    QCOMPARE(store.state(), UserToneStore::State::Opening);
    QVERIFY(store.allTones().isEmpty());
    QCOMPARE(changed.count(), 0);

    other.release();
    // The third attempt, busyRetryDelays[1] after the second, finds the file free and opens: two
    // state changes (Opening, Open), one changed, and no timer left.
    clock.advance(UserToneStore::busyRetryDelays[1]);
    QCOMPARE(store.state(), UserToneStore::State::Open);
    QCOMPARE(states.count(), 2); // opening, open
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.allTones().size(), saved.size());
    QCOMPARE(clock.pendingCount(), 0);

    // An attempt fails at once because the store's connection never waits
    // for a lock (SQLite's driver would block the caller for five seconds).
    int connections = 0;
    // Exactly one connection with the store's name prefix must exist, and database(name, false)
    // fetches it without reopening it.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(u"ampwright.usertones."_s))
            continue;
        ++connections;
        QSqlQuery query(QSqlDatabase::database(name, false));
        QVERIFY(query.exec(u"PRAGMA busy_timeout"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QCOMPARE(connections, 1);
}

void TestUserToneStore::busyFileIsGivenUpAfterAFewAttempts()
{
    ManualClock clock;
    writeThirtyTones(m_path, clock);
    auto other = std::make_unique<OtherProgramLock>(m_path, OtherProgramLock::Exclusive);

    UserToneStore store(m_path);
    store.openInBackground(clock);
    double waited = 0;
    // One attempt is made at once and one after each delay, so the last one falls at their sum:
    // delays of 1, 2 and 4 would mean attempts at 0, 1, 3 and 7.
    for (const double delay : UserToneStore::busyRetryDelays)
        waited += delay;
    clock.advance(waited - 0.01);
    QCOMPARE(store.state(), UserToneStore::State::Opening);
    clock.advance(0.01);
    // Just before the sum the store still waits; at the sum the last attempt fails and it gives up
    // as Busy with no timer left.
    QCOMPARE(store.state(), UserToneStore::State::Unavailable);
    QCOMPARE(store.problem(), UserToneStoreError::Busy);
    QCOMPARE(clock.pendingCount(), 0);
    QVERIFY(store.unavailableText().contains(UserToneStoreError::text(UserToneStoreError::Busy)));

    // "Try Again" once the other program is done.
    other.reset();
    // Opening again after the lock is released starts a new round of attempts, and its first
    // attempt succeeds.
    store.openInBackground(clock);
    QCOMPARE(store.state(), UserToneStore::State::Opening);
    clock.runDue();
    QCOMPARE(store.state(), UserToneStore::State::Open);
    QCOMPARE(store.allTones().size(), 30);
}

void TestUserToneStore::writesWhileAnotherProgramHoldsTheFile()
{
    ManualClock clock;
    const QList<UserTone> saved = writeThirtyTones(m_path, clock);
    UserToneStore store(m_path);
    QVERIFY(store.open());
    QSignalSpy changed(&store, &UserToneStore::changed);
    UserTone renamed = saved.first();
    renamed.name = u"renamed"_s;
    {
        // With the other program holding the file for writes, every kind of write fails at once
        // with the Busy text, while SQLite's "database is locked" goes to the log, one line per
        // write.
        OtherProgramLock other(m_path, OtherProgramLock::Writes);
        const QString busy = UserToneStoreError::text(UserToneStoreError::Busy);
        const LogCapture log;
        // Each write fails at once with the user's words; the database's
        // own text is in the log.
        const Result<void> inserted = store.insert(makeTone(u"new"_s, clock));
        QVERIFY(!inserted);
        QCOMPARE(inserted.error(), busy);
        const Result<void> updated = store.update(renamed);
        QVERIFY(!updated);
        QCOMPARE(updated.error(), busy);
        const Result<void> removed = store.remove(saved.first().id);
        QVERIFY(!removed);
        QCOMPARE(removed.error(), busy);
        const Result<void> removedSeveral = store.remove(QList<QUuid> { saved[1].id, saved[2].id });
        QVERIFY(!removedSeveral);
        QCOMPARE(removedSeveral.error(), busy);
        const QStringList logged = log.texts(QtWarningMsg, u"ampwright.model"_s);
        QCOMPARE(logged.size(), 4);
        for (const QString &line : logged)
            QVERIFY2(line.contains(u"database is locked"_s), qPrintable(line));
        // Reading goes on, and the store stays open.
        QCOMPARE(store.allTones().size(), saved.size());
        QVERIFY(store.isOpen());
    }
    QCOMPARE(changed.count(), 0);
    QVERIFY(store.update(renamed));
    QCOMPARE(store.tone(renamed.id)->name, u"renamed"_s);
}

void TestUserToneStore::errorKinds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<UserToneStoreError::Kind>("kind");
    using Kind = UserToneStoreError::Kind;
    QTest::newRow("SQLITE_FULL") << 13 << Kind::DiskFull;
    QTest::newRow("SQLITE_READONLY") << 8 << Kind::NoPermission;
    // An extended code keeps the base code in its low byte and adds a number shifted left by 8; <<
    // binds tighter than |, so 8 | 6 << 8 is 8 + 1536 = 1544. The rows expect it to map to the
    // same kind as its base code.
    QTest::newRow("SQLITE_READONLY_DIRECTORY") << (8 | 6 << 8) << Kind::NoPermission;
    QTest::newRow("SQLITE_PERM") << 3 << Kind::NoPermission;
    QTest::newRow("SQLITE_CANTOPEN") << 14 << Kind::NoPermission;
    QTest::newRow("SQLITE_AUTH") << 23 << Kind::NoPermission;
    QTest::newRow("SQLITE_CORRUPT") << 11 << Kind::Damaged;
    QTest::newRow("SQLITE_NOTADB") << 26 << Kind::Damaged;
    QTest::newRow("SQLITE_BUSY") << 5 << Kind::Busy;
    QTest::newRow("SQLITE_BUSY_SNAPSHOT") << (5 | 2 << 8) << Kind::Busy;
    QTest::newRow("SQLITE_LOCKED") << 6 << Kind::Busy;
    // 10 | 3 << 8 is 778, a write I/O error, which the rows expect to map to Other.
    QTest::newRow("SQLITE_IOERR_WRITE") << (10 | 3 << 8) << Kind::Other;
    QTest::newRow("SQLITE_ERROR") << 1 << Kind::Other;
}

void TestUserToneStore::errorKinds()
{
    QFETCH(int, code);
    QFETCH(UserToneStoreError::Kind, kind);
    QCOMPARE(UserToneStoreError::kindOfCode(code), kind);
    // The same code is given as the native error code of a QSqlError, the constructor's fourth
    // argument, and must map to the same kind.
    QCOMPARE(UserToneStoreError::kindOf(
                 QSqlError(u"driver"_s, u"database"_s, QSqlError::StatementError, QString::number(code))),
        kind);
    // Every kind has words of its own, and none is the database's text.
    QSet<QString> texts;
    // The loop counts on the kinds running without gaps from DiskFull to Other; Other + 1 distinct
    // texts also requires DiskFull to be 0.
    for (int k = UserToneStoreError::DiskFull; k <= UserToneStoreError::Other; ++k)
        texts.insert(UserToneStoreError::text(UserToneStoreError::Kind(k)));
    QCOMPARE(texts.size(), UserToneStoreError::Other + 1);
    // A QSqlError with no native code maps to Other.
    QCOMPARE(UserToneStoreError::kindOf(QSqlError(u"no code"_s)), UserToneStoreError::Other);
}

QTEST_GUILESS_MAIN(TestUserToneStore)
#include "tst_usertonestore.moc"
