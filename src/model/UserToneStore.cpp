// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserToneStore.h"

#include "ModelLogging.h"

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

const QString selectColumns
    = u"SELECT id, name, createdAt, updatedAt, payloadJSON, ampCategory, ampDspId, isFavorited "
      "FROM UserTone"_s;
// A date that is not a number (never written by this store) sorts last.
const QString newestFirst = u" ORDER BY CASE WHEN typeof(updatedAt) = 'integer' THEN updatedAt END DESC, "
                            "CASE WHEN typeof(createdAt) = 'integer' THEN createdAt END DESC, id"_s;

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Milliseconds since the epoch; dates keep their instant, not their zone.
QVariant dateValue(const QDateTime &date)
{
    return QVariant::fromValue(date.toMSecsSinceEpoch());
}

QDateTime dateFrom(const QVariant &value)
{
    bool ok = false;
    const qint64 msecs = value.toLongLong(&ok);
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
    return error.text().isEmpty() ? u"unknown database error"_s : error.text();
}

QAtomicInteger<quint64> connectionCounter;

} // namespace

UserToneStore::UserToneStore(QString databasePath, QObject *parent)
    : QObject(parent)
    , m_path(databasePath.isEmpty() ? defaultDatabasePath() : std::move(databasePath))
    , m_connectionName(u"ampwright.usertones.%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

UserToneStore::~UserToneStore()
{
    close();
}

QString UserToneStore::defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(u"UserTones.sqlite"_s);
}

QSqlDatabase UserToneStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

Result<void> UserToneStore::fail(QString message) const
{
    qCWarning(lcModel).noquote() << "saved tones:" << message;
    return Failure(std::move(message));
}

Result<void> UserToneStore::open()
{
    if (m_open)
        return {};
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(u"Cannot create the folder %1."_s.arg(folder));

    int version = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
        db.setDatabaseName(m_path);
        if (!db.open()) {
            const QString message
                = u"Cannot open the saved tones at %1: %2"_s.arg(m_path, describe(db.lastError()));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return fail(message);
        }
        QSqlQuery query(db);
        if (!query.exec(u"PRAGMA user_version"_s) || !query.next()) {
            const QString message
                = u"Cannot read the saved tones at %1: %2"_s.arg(m_path, describe(query.lastError()));
            query = QSqlQuery();
            db = QSqlDatabase();
            close();
            return fail(message);
        }
        version = query.value(0).toInt();
    }
    m_open = true;

    if (version > schemaVersion) {
        close();
        return fail(u"The saved tones at %1 were written by a newer version of Ampwright "
                    "(schema %2; this version knows schema %3) and are left untouched."_s.arg(
                        m_path, QString::number(version), QString::number(schemaVersion)));
    }
    if (Result<void> migrated = migrate(version); !migrated) {
        close();
        return fail(std::move(migrated).error());
    }
    return {};
}

Result<void> UserToneStore::migrate(int fromVersion)
{
    const auto &steps = migrationSteps();
    for (int target = fromVersion + 1; target <= schemaVersion; ++target) {
        QSqlDatabase db = database();
        if (!db.transaction())
            return Failure(u"Cannot upgrade the saved tones: %1"_s.arg(describe(db.lastError())));
        QSqlQuery query(db);
        QStringList statements = steps.at(target - 1);
        statements << u"PRAGMA user_version = %1"_s.arg(target);
        for (const QString &statement : std::as_const(statements)) {
            if (!query.exec(statement)) {
                const QString message = u"Cannot upgrade the saved tones to schema %1: %2"_s.arg(
                    QString::number(target), describe(query.lastError()));
                query.finish();
                db.rollback();
                return Failure(message);
            }
        }
        query.finish();
        if (!db.commit()) {
            const QString message = u"Cannot upgrade the saved tones to schema %1: %2"_s.arg(
                QString::number(target), describe(db.lastError()));
            db.rollback();
            return Failure(message);
        }
        qCInfo(lcModel) << "saved tones upgraded to schema" << target;
    }
    return {};
}

void UserToneStore::close()
{
    m_open = false;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QList<UserTone> UserToneStore::select(const QString &where, const QUuid &id) const
{
    QList<UserTone> tones;
    if (!m_open) {
        (void)fail(u"The saved tones are not open."_s);
        return tones;
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(selectColumns + where + newestFirst)) {
        (void)fail(u"Cannot read the saved tones: %1"_s.arg(describe(query.lastError())));
        return tones;
    }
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
        tone.isFavorited = query.value(7).toLongLong() != 0;
        tones.append(std::move(tone));
    }
    return tones;
}

QList<UserTone> UserToneStore::allTones() const
{
    return select({});
}

QList<UserTone> UserToneStore::favoritedTones() const
{
    return select(u" WHERE isFavorited != 0"_s);
}

std::optional<UserTone> UserToneStore::tone(const QUuid &id) const
{
    if (id.isNull())
        return std::nullopt;
    const QList<UserTone> found = select(u" WHERE id = :id"_s, id);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

Result<void> UserToneStore::validate(const UserTone &tone) const
{
    if (!m_open)
        return fail(u"The saved tones are not open."_s);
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
    if (!query.exec())
        return fail(u"Cannot save the tone \"%1\": %2"_s.arg(tone.name, describe(query.lastError())));
    emit changed();
    return {};
}

Result<void> UserToneStore::update(const UserTone &tone)
{
    if (Result<void> valid = validate(tone); !valid)
        return valid;
    QSqlQuery query(database());
    query.prepare(u"UPDATE UserTone SET name = :name, createdAt = :createdAt, "
                  "updatedAt = :updatedAt, payloadJSON = :payloadJSON, "
                  "ampCategory = :ampCategory, ampDspId = :ampDspId, "
                  "isFavorited = :isFavorited WHERE id = :id"_s);
    bindTone(query, tone);
    if (!query.exec())
        return fail(u"Cannot save the tone \"%1\": %2"_s.arg(tone.name, describe(query.lastError())));
    if (query.numRowsAffected() < 1)
        return fail(u"The tone \"%1\" is no longer saved."_s.arg(tone.name));
    emit changed();
    return {};
}

Result<void> UserToneStore::remove(const QUuid &id)
{
    if (!m_open)
        return fail(u"The saved tones are not open."_s);
    QSqlQuery query(database());
    query.prepare(u"DELETE FROM UserTone WHERE id = :id"_s);
    query.bindValue(u":id"_s, idText(id));
    if (!query.exec())
        return fail(u"Cannot delete the tone: %1"_s.arg(describe(query.lastError())));
    if (query.numRowsAffected() < 1)
        return fail(u"The tone is no longer saved."_s);
    emit changed();
    return {};
}

Result<void> UserToneStore::remove(const QList<QUuid> &ids)
{
    if (!m_open)
        return fail(u"The saved tones are not open."_s);
    if (ids.isEmpty())
        return {};
    QSqlDatabase db = database();
    if (!db.transaction())
        return fail(u"Cannot delete the tones: %1"_s.arg(describe(db.lastError())));
    QString message;
    {
        QSqlQuery query(db);
        query.prepare(u"DELETE FROM UserTone WHERE id = :id"_s);
        // An id listed twice is one record to delete.
        QList<QUuid> distinct;
        for (const QUuid &id : ids) {
            if (!distinct.contains(id))
                distinct.append(id);
        }
        for (const QUuid &id : std::as_const(distinct)) {
            query.bindValue(u":id"_s, idText(id));
            if (!query.exec()) {
                message = u"Cannot delete the tones: %1"_s.arg(describe(query.lastError()));
                break;
            }
            if (query.numRowsAffected() < 1) {
                message = u"A tone to delete is no longer saved; none was deleted."_s;
                break;
            }
        }
        query.finish();
    }
    if (message.isEmpty() && !db.commit())
        message = u"Cannot delete the tones: %1"_s.arg(describe(db.lastError()));
    if (!message.isEmpty()) {
        db.rollback();
        return fail(message);
    }
    emit changed();
    return {};
}
