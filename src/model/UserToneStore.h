// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"
#include "UserTone.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class QSqlDatabase;

// The saved tones, kept in an SQLite database.  Every write is committed at
// once and followed by `changed()`.  The store lives on the thread that
// created it (the main thread in the application).
//
// A record whose payload does not read stays listed and untouched; its
// `payload()` is simply empty.  A database written by a newer version of the
// application is refused and left as it is.
//
// Opening and every write return a Result whose error is a text for the
// user; a read that fails (the store is not open, the file is unreadable)
// gives an empty list and says why in the log.
class UserToneStore : public QObject
{
    Q_OBJECT

public:
    // The schema version this build writes and understands.
    static constexpr int schemaVersion = 1;

    // An empty path means defaultDatabasePath().  Nothing is opened yet.
    explicit UserToneStore(QString databasePath = {}, QObject *parent = nullptr);
    ~UserToneStore() override;

    // "UserTones.sqlite" in the application's data folder.
    static QString defaultDatabasePath();
    QString databasePath() const { return m_path; }

    // Opens the database, creating or upgrading it as needed.
    Result<void> open();
    bool isOpen() const { return m_open; }
    void close();

    // Every saved tone, most recently updated first.
    QList<UserTone> allTones() const;
    // The favourites, most recently updated first.
    QList<UserTone> favoritedTones() const;
    std::optional<UserTone> tone(const QUuid &id) const;

    // Adds a new record; fails for an id already stored.
    Result<void> insert(const UserTone &tone);
    // Writes every property of the stored record with the same id.
    Result<void> update(const UserTone &tone);
    Result<void> remove(const QUuid &id);
    // Deletes every listed record in one transaction: all of them or, when
    // any id is not stored or the write fails, none.  One `changed()` after
    // the commit.  An empty list changes nothing and succeeds.
    Result<void> remove(const QList<QUuid> &ids);

signals:
    // After every successful write.
    void changed();

private:
    QSqlDatabase database() const;
    Result<void> migrate(int fromVersion);
    QList<UserTone> select(const QString &where, const QUuid &id = {}) const;
    Result<void> validate(const UserTone &tone) const;
    // Logs the failure and returns it.
    Result<void> fail(QString message) const;

    QString m_path;
    QString m_connectionName;
    bool m_open = false;
    // The stored ids of skipped records already reported in the log.
    mutable QSet<QString> m_reportedRecords;
};
