// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserToneStore.h"

#include "ModelLogging.h"
#include "ZozavSingleShotScheduler.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The statements that bring a database from version N-1 to version N
// (index 0 leads to version 1).  Each step runs in one transaction together
// with its version stamp.
const QList<QStringList> &migrationSteps()
{
    // Adding a step means appending a list here and raising schemaVersion to match: migrate reads
    // steps.at(target - 1) for each target up to schemaVersion. A fresh file (user_version 0) runs
    // step 0 and ends at version 1.
    static const QList<QStringList> steps {
        {
            u"CREATE TABLE UserTone ("
            "id TEXT NOT NULL PRIMARY KEY, "
            "name TEXT NOT NULL, "
            "createdAt INTEGER NOT NULL, "
            "updatedAt INTEGER NOT NULL, "
            "payloadJSON BLOB NOT NULL, "
            "ampCategory TEXT NOT NULL, "
            "ampDspId TEXT NOT NULL, "
            "isFavorited INTEGER NOT NULL DEFAULT 0)"_s,
        },
    };
    return steps;
}

// The column order here fixes the indices select reads, value(0) to value(7); a where clause and
// newestFirst are appended to this text, so both start with a space.
const QString selectColumns
    = u"SELECT id, name, createdAt, updatedAt, payloadJSON, ampCategory, ampDspId, isFavorited "
      "FROM UserTone"_s;
// A date that is not a number (never written by this store) sorts last.
const QString newestFirst = u" ORDER BY CASE WHEN typeof(updatedAt) = 'integer' THEN updatedAt END DESC, "
                            "CASE WHEN typeof(createdAt) = 'integer' THEN createdAt END DESC, id"_s;

// Stored ids carry no braces, and the same form is bound for lookups and deletes, so WHERE id =
// :id compares exactly the text that insert wrote.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Milliseconds since the epoch; dates keep their instant, not their zone.
QVariant dateValue(const QDateTime &date)
{
    // For example, an instant one second after the epoch is stored as 1000; an invalid date is
    // refused by validate before any write binds it.
    return QVariant::fromValue(date.toMSecsSinceEpoch());
}

QDateTime dateFrom(const QVariant &value)
{
    bool ok = false;
    const qint64 msecs = value.toLongLong(&ok);
    // A NULL or non-numeric column gives an invalid QDateTime; the isNull test keeps a NULL that
    // converts to 0 from reading as the epoch.
    return ok && !value.isNull() ? QDateTime::fromMSecsSinceEpoch(msecs) : QDateTime();
}

// A null text would be bound as SQL NULL, which the columns refuse; an
// empty amp id (a chain without an amp) is a valid record.
QString textValue(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

void bindTone(QSqlQuery &query, const UserTone &tone)
{
    // Every named placeholder of both the INSERT and the UPDATE is bound here, so both statements
    // must keep these eight names.
    query.bindValue(u":id"_s, idText(tone.id));
    query.bindValue(u":name"_s, textValue(tone.name));
    query.bindValue(u":createdAt"_s, dateValue(tone.createdAt));
    query.bindValue(u":updatedAt"_s, dateValue(tone.updatedAt));
    query.bindValue(u":payloadJSON"_s, tone.payloadJSON);
    query.bindValue(u":ampCategory"_s, textValue(tone.ampCategory));
    query.bindValue(u":ampDspId"_s, textValue(tone.ampDspId));
    query.bindValue(u":isFavorited"_s, tone.isFavorited ? 1 : 0);
}

QString describe(const QSqlError &error)
{
    const QString text = error.text().isEmpty() ? u"unknown database error"_s : error.text();
    // With a native code C, the text T reads "T (SQLite C)"; without one it is T alone, and an
    // empty text becomes the generic phrase.
    return error.nativeErrorCode().isEmpty() ? text : u"%1 (SQLite %2)"_s.arg(text, error.nativeErrorCode());
}

// The connection never waits for a lock another program holds (SQLite's
// own default would block the caller for five seconds): a busy file fails at
// once and is tried again later, on the clock.
const QString connectOptions = u"QSQLITE_BUSY_TIMEOUT=0"_s;

// Each store takes the next number for its connection name, so two stores in one process never
// share a registered Qt connection; the atomic keeps numbers distinct across threads.
QAtomicInteger<quint64> connectionCounter;

} // namespace

// The connection name is fixed for the store's life: attemptOpen registers it and closeConnection
// removes it, any number of times.
UserToneStore::UserToneStore(QString databasePath, QObject *parent)
    : QObject(parent)
    , m_path(databasePath.isEmpty() ? defaultDatabasePath() : std::move(databasePath))
    , m_connectionName(u"ampwright.usertones.%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

UserToneStore::~UserToneStore()
{
    // The scheduler, whose callbacks capture this, is destroyed before the connection is removed.
    m_retry.reset();
    closeConnection();
}

QString UserToneStore::defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(u"UserTones.sqlite"_s);
}

QSqlDatabase UserToneStore::database() const
{
    // Passing false keeps Qt from opening the connection; with nothing registered under the name
    // the handle is invalid, and queries on it fail.
    return QSqlDatabase::database(m_connectionName, false);
}

Result<void> UserToneStore::fail(QString message) const
{
    // noquote keeps the message from being printed in quotes.
    qCWarning(lcModel).noquote() << "saved tones:" << message;
    return Failure(std::move(message));
}

QString UserToneStore::unavailableText() const
{
    // Closed reads the same as Opening; only Unavailable names the problem and the file's path.
    switch (m_state) {
    case State::Open:
        return {};
    case State::Closed:
    case State::Opening:
        return tr("Opening your saved tones\u2026");
    case State::Unavailable:
        break;
    }
    return tr("Your saved tones could not be opened. %1 The file is at %2.")
        .arg(UserToneStoreError::text(m_problem), QDir::toNativeSeparators(m_path));
}

void UserToneStore::setState(State state, UserToneStoreError::Kind problem)
{
    // Outside Unavailable the problem is always Other, as problem() promises.
    if (state != State::Unavailable)
        problem = UserToneStoreError::Other;
    if (state == m_state && problem == m_problem)
        return;
    // changed() fires only when reads switch between real results and empty lists: Opening to Open
    // emits both signals, while Opening to Unavailable emits stateChanged alone.
    const bool readsChanged = (state == State::Open) != (m_state == State::Open);
    m_state = state;
    m_problem = problem;
    emit stateChanged();
    if (readsChanged)
        emit changed();
}

Result<void> UserToneStore::open()
{
    if (m_state == State::Open)
        return {};
    // A background opening's scheduler is dropped first; this attempt is the only one, with no
    // retry for a busy file.
    m_retry.reset();
    const Attempt opened = attemptOpen();
    if (!opened) {
        setState(State::Unavailable, opened.error());
        return Failure(UserToneStoreError::text(opened.error()));
    }
    setState(State::Open);
    return {};
}

void UserToneStore::openInBackground(Clock &clock)
{
    if (m_state == State::Open || m_state == State::Opening)
        return;
    // Each background opening gets a fresh retry count and scheduler. The state is Opening before
    // the first attempt is scheduled with no delay, so reads meanwhile give empty lists and writes
    // are refused as still opening.
    m_busyRetries = 0;
    m_retry = std::make_unique<ZozavSingleShotScheduler>(clock);
    setState(State::Opening);
    m_retry->schedule(0, [this] { attemptInBackground(); });
}

void UserToneStore::attemptInBackground()
{
    const Attempt opened = attemptOpen();
    if (opened) {
        setState(State::Open);
        return;
    }
    // Only Busy is retried, at most once per entry of busyRetryDelays: with four delays that makes
    // five attempts over 7.5 seconds of pauses, and then the store is Unavailable with Busy.
    if (opened.error() == UserToneStoreError::Busy && m_busyRetries < int(std::size(busyRetryDelays))) {
        const double delay = busyRetryDelays[m_busyRetries++];
        qCInfo(lcModel) << "saved tones: the file is busy; trying again in" << delay << "s";
        m_retry->schedule(delay, [this] { attemptInBackground(); });
        return;
    }
    setState(State::Unavailable, opened.error());
}

UserToneStore::Attempt UserToneStore::failOpen(UserToneStoreError::Kind kind, const QString &message)
{
    // A failed attempt leaves no connection registered under the name, so the next attempt or
    // close finds none.
    closeConnection();
    (void)fail(message);
    return Failure(kind);
}

UserToneStore::Attempt UserToneStore::attemptOpen()
{
    // Any connection from an earlier attempt is removed before addDatabase registers the name
    // again.
    closeConnection();
    const QString folder = QFileInfo(m_path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return failOpen(UserToneStoreError::NoPermission, u"Cannot create the folder %1."_s.arg(folder));

    int version = 0;
    {
        // db and query live only in this block. Each failure path empties them before failOpen
        // removes the connection, because Qt expects no handle to a connection to be alive when it
        // is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
        db.setDatabaseName(m_path);
        db.setConnectOptions(connectOptions);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            return failOpen(UserToneStoreError::kindOf(error),
                u"Cannot open the saved tones at %1: %2"_s.arg(m_path, describe(error)));
        }
        QSqlQuery query(db);
        if (!query.exec(u"PRAGMA user_version"_s) || !query.next()) {
            const QSqlError error = query.lastError();
            query = QSqlQuery();
            db = QSqlDatabase();
            return failOpen(UserToneStoreError::kindOf(error),
                u"Cannot read the saved tones at %1: %2"_s.arg(m_path, describe(error)));
        }
        // A file that SQLite has just created reads version 0, so migrate builds it from the first
        // step.
        version = query.value(0).toInt();
    }

    // For example, a file at version 2 against schemaVersion 1 is refused before any check or
    // write.
    if (version > schemaVersion) {
        return failOpen(UserToneStoreError::NewerVersion,
            u"The saved tones at %1 were written by a newer version of Ampwright "
            "(schema %2; this version knows schema %3) and are left untouched."_s.arg(
                m_path, QString::number(version), QString::number(schemaVersion)));
    }

    // Reading the version reads the first page only.  A file with a damaged
    // page elsewhere would open, fail every read and take writes that are
    // never seen again: it is checked whole before anything is written.
    {
        // quick_check gives a single row "ok" for a sound file, and otherwise one row per fault;
        // every row that is not "ok" goes into the message.
        QSqlQuery check(database());
        check.setForwardOnly(true);
        if (!check.exec(u"PRAGMA quick_check"_s)) {
            const QSqlError error = check.lastError();
            check = QSqlQuery();
            return failOpen(UserToneStoreError::kindOf(error),
                u"Cannot check the saved tones at %1: %2"_s.arg(m_path, describe(error)));
        }
        QStringList faults;
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != u"ok"_s)
                faults << line;
        }
        if (!faults.isEmpty()) {
            check = QSqlQuery();
            return failOpen(UserToneStoreError::Damaged,
                u"The saved tones at %1 are damaged and are left untouched: %2"_s.arg(
                    m_path, faults.join(u"; "_s)));
        }
    }

    // A failed upgrade keeps its kind, and failOpen drops the connection, leaving the file at its
    // last committed version.
    if (Attempt migrated = migrate(version); !migrated)
        return failOpen(migrated.error(), u"The saved tones at %1 were not opened."_s.arg(m_path));
    return {};
}

UserToneStore::Attempt UserToneStore::migrate(int fromVersion)
{
    const auto &steps = migrationSteps();
    // Steps run one per version, from the file's version up to schemaVersion; a file already at
    // schemaVersion runs none.
    for (int target = fromVersion + 1; target <= schemaVersion; ++target) {
        QSqlDatabase db = database();
        if (!db.transaction()) {
            (void)fail(u"Cannot upgrade the saved tones: %1"_s.arg(describe(db.lastError())));
            return Failure(UserToneStoreError::kindOf(db.lastError()));
        }
        QSqlQuery query(db);
        // The version stamp is appended to the step's own statements, so the schema and
        // user_version commit or roll back together, and a later opening resumes from the last
        // committed version.
        QStringList statements = steps.at(target - 1);
        statements << u"PRAGMA user_version = %1"_s.arg(target);
        for (const QString &statement : std::as_const(statements)) {
            if (!query.exec(statement)) {
                const QSqlError error = query.lastError();
                (void)fail(u"Cannot upgrade the saved tones to schema %1: %2"_s.arg(
                    QString::number(target), describe(error)));
                // The statement is finished before the transaction ends, so it holds nothing open
                // at rollback or commit.
                query.finish();
                db.rollback();
                return Failure(UserToneStoreError::kindOf(error));
            }
        }
        query.finish();
        if (!db.commit()) {
            const QSqlError error = db.lastError();
            (void)fail(u"Cannot upgrade the saved tones to schema %1: %2"_s.arg(
                QString::number(target), describe(error)));
            // A commit that failed is rolled back so the connection does not stay inside the
            // transaction.
            db.rollback();
            return Failure(UserToneStoreError::kindOf(error));
        }
        qCInfo(lcModel) << "saved tones upgraded to schema" << target;
    }
    return {};
}

void UserToneStore::closeConnection()
{
    // Closing twice, or before any opening, does nothing.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The local handle goes at the end of this block, before removeDatabase.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void UserToneStore::close()
{
    m_retry.reset();
    closeConnection();
    // Going from Open to Closed also emits changed(), so views read again and get empty lists.
    setState(State::Closed);
}

Result<void> UserToneStore::notOpen() const
{
    // Unavailable returns the user's sentence for the recorded problem; Closed falls through to a
    // logged, untranslated message.
    if (m_state == State::Unavailable) {
        const QString text = UserToneStoreError::text(m_problem);
        qCWarning(lcModel).noquote() << "saved tones: not written, the store is unavailable:" << text;
        return Failure(text);
    }
    if (m_state == State::Opening) {
        qCWarning(lcModel) << "saved tones: not written, the store is still opening";
        return Failure(tr("Your saved tones are still being opened. Try again in a moment."));
    }
    return fail(u"The saved tones are not open."_s);
}

Result<void> UserToneStore::failWrite(const QString &doing, const QSqlError &error)
{
    // kindOf classifies the database's error. Only Damaged changes the store's state; other kinds
    // leave it open for the next write.
    const UserToneStoreError::Kind kind = UserToneStoreError::kindOf(error);
    qCWarning(lcModel).noquote() << "saved tones:" << doing << describe(error);
    if (kind == UserToneStoreError::Damaged) {
        // Nothing more goes into a file found damaged.  The connection goes
        // with the next attempt at opening, or with the store: the caller
        // still holds its statement.
        m_retry.reset();
        setState(State::Unavailable, kind);
    }
    return Failure(UserToneStoreError::text(kind));
}

QList<UserTone> UserToneStore::select(const QString &where, const QUuid &id) const
{
    QList<UserTone> tones;
    if (m_state != State::Open) {
        // Opening or unavailable: said once, when the attempt ended.
        if (m_state == State::Closed)
            (void)fail(u"The saved tones are not open."_s);
        return tones;
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // The where text sits between the column list and the ordering: tone() passes an id match, and
    // the lists pass nothing or the favourites filter.
    if (!query.prepare(selectColumns + where + newestFirst)) {
        (void)fail(u"Cannot read the saved tones: %1"_s.arg(describe(query.lastError())));
        return tones;
    }
    // Only the lookup by id has a placeholder; the list queries bind nothing.
    if (!id.isNull())
        query.bindValue(u":id"_s, idText(id));
    if (!query.exec()) {
        (void)fail(u"Cannot read the saved tones: %1"_s.arg(describe(query.lastError())));
        return tones;
    }
    while (query.next()) {
        UserTone tone;
        const QString storedId = query.value(0).toString();
        tone.id = QUuid::fromString(storedId);
        if (tone.id.isNull()) {
            // Without an identity the record cannot be shown or changed;
            // it stays in the file and the others are listed as usual.  Said
            // once: every view that lists the tones reads them again.
            if (!m_reportedRecords.contains(storedId)) {
                // m_reportedRecords is mutable so this const read can remember which ids it has
                // already logged.
                m_reportedRecords.insert(storedId);
                qCWarning(lcModel) << "saved tones: skipped a record with the id" << storedId;
            }
            continue;
        }
        tone.name = query.value(1).toString();
        tone.createdAt = dateFrom(query.value(2));
        tone.updatedAt = dateFrom(query.value(3));
        tone.payloadJSON = query.value(4).toByteArray();
        tone.ampCategory = query.value(5).toString();
        tone.ampDspId = query.value(6).toString();
        // Any non-zero stored number counts as favourited, which matches the favourites filter.
        tone.isFavorited = query.value(7).toLongLong() != 0;
        tones.append(std::move(tone));
    }
    return tones;
}

QList<UserTone> UserToneStore::allTones() const
{
    // An empty where clause lists the whole table, newest first.
    return select({});
}

QList<UserTone> UserToneStore::favoritedTones() const
{
    return select(u" WHERE isFavorited != 0"_s);
}

std::optional<UserTone> UserToneStore::tone(const QUuid &id) const
{
    // A null id returns nothing without touching the database, so select never gets an id query
    // with :id left unbound.
    if (id.isNull())
        return std::nullopt;
    // id is the primary key, so at most one row comes back.
    const QList<UserTone> found = select(u" WHERE id = :id"_s, id);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

Result<void> UserToneStore::validate(const UserTone &tone) const
{
    // Checks run in order and the first that fails is returned: not open, null id, empty payload,
    // then either date invalid. The payload is only checked for emptiness, not for whether it
    // decodes.
    if (m_state != State::Open)
        return notOpen();
    if (tone.id.isNull())
        return fail(u"A saved tone needs an identifier."_s);
    if (tone.payloadJSON.isEmpty())
        return fail(u"The tone \"%1\" has no content and was not saved."_s.arg(tone.name));
    if (!tone.createdAt.isValid() || !tone.updatedAt.isValid())
        return fail(u"The tone \"%1\" has no valid dates and was not saved."_s.arg(tone.name));
    return {};
}

Result<void> UserToneStore::insert(const UserTone &tone)
{
    if (Result<void> valid = validate(tone); !valid)
        return valid;
    QSqlQuery query(database());
    query.prepare(u"INSERT INTO UserTone (id, name, createdAt, updatedAt, payloadJSON, "
                  "ampCategory, ampDspId, isFavorited) VALUES (:id, :name, :createdAt, "
                  ":updatedAt, :payloadJSON, :ampCategory, :ampDspId, :isFavorited)"_s);
    bindTone(query, tone);
    // An id already stored breaks the primary key, so exec fails and failWrite turns the database
    // error into the user's sentence.
    if (!query.exec())
        return failWrite(u"Cannot save the tone \"%1\":"_s.arg(tone.name), query.lastError());
    emit changed();
    return {};
}

Result<void> UserToneStore::update(const UserTone &tone)
{
    if (Result<void> valid = validate(tone); !valid)
        return valid;
    QSqlQuery query(database());
    // createdAt is written too, so a caller must pass the stored creation date back unchanged.
    query.prepare(u"UPDATE UserTone SET name = :name, createdAt = :createdAt, "
                  "updatedAt = :updatedAt, payloadJSON = :payloadJSON, "
                  "ampCategory = :ampCategory, ampDspId = :ampDspId, "
                  "isFavorited = :isFavorited WHERE id = :id"_s);
    bindTone(query, tone);
    if (!query.exec())
        return failWrite(u"Cannot save the tone \"%1\":"_s.arg(tone.name), query.lastError());
    // The statement succeeds even when no row has the id. Zero affected rows is reported through
    // fail, which leaves the store's state alone.
    if (query.numRowsAffected() < 1)
        return fail(u"The tone \"%1\" is no longer saved."_s.arg(tone.name));
    emit changed();
    return {};
}

Result<void> UserToneStore::remove(const QUuid &id)
{
    if (m_state != State::Open)
        return notOpen();
    QSqlQuery query(database());
    query.prepare(u"DELETE FROM UserTone WHERE id = :id"_s);
    query.bindValue(u":id"_s, idText(id));
    if (!query.exec())
        return failWrite(u"Cannot delete the tone:"_s, query.lastError());
    // Deleting an id that is not stored succeeds in SQL but affects no row; it is reported as a
    // failure, with no changed().
    if (query.numRowsAffected() < 1)
        return fail(u"The tone is no longer saved."_s);
    emit changed();
    return {};
}

Result<void> UserToneStore::remove(const QList<QUuid> &ids)
{
    if (m_state != State::Open)
        return notOpen();
    // An empty list returns before any transaction is begun, and no changed() is emitted.
    if (ids.isEmpty())
        return {};
    QSqlDatabase db = database();
    if (!db.transaction())
        return failWrite(u"Cannot delete the tones:"_s, db.lastError());
    std::optional<QSqlError> failed;
    bool missing = false;
    {
        QSqlQuery query(db);
        query.prepare(u"DELETE FROM UserTone WHERE id = :id"_s);
        // An id listed twice is one record to delete.
        QList<QUuid> distinct;
        // For example, [a, b, a] deletes a and b; without this step the second a would affect no
        // row and roll back the whole removal.
        for (const QUuid &id : ids) {
            if (!distinct.contains(id))
                distinct.append(id);
        }
        for (const QUuid &id : std::as_const(distinct)) {
            query.bindValue(u":id"_s, idText(id));
            // The loop stops at the first error or missing record; the rollback below undoes
            // everything deleted before it.
            if (!query.exec()) {
                failed = query.lastError();
                break;
            }
            if (query.numRowsAffected() < 1) {
                missing = true;
                break;
            }
        }
        // The statement is finished, and its block closed, before commit or rollback.
        query.finish();
    }
    // Commit is tried only when every delete found its row; a failed commit joins the same
    // rollback path.
    if (!failed && !missing && !db.commit())
        failed = db.lastError();
    if (failed || missing) {
        db.rollback();
        // A missing record is not a database error, so it is logged through fail and the state
        // stays as it is; a real error goes through failWrite, which may mark the file damaged.
        if (missing)
            return fail(u"A tone to delete is no longer saved; none was deleted."_s);
        return failWrite(u"Cannot delete the tones:"_s, *failed);
    }
    emit changed();
    return {};
}
