// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"
#include "UserTone.h"
#include "UserToneStoreError.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class Clock;
class QSqlDatabase;
class QSqlError;
class ZozavSingleShotScheduler;

// The saved tones, kept in an SQLite database.  Every write is committed at
// once and followed by `changed()`.  The store lives on the thread that
// created it (the main thread in the application).
//
// A record whose payload does not read stays listed and untouched; its
// `payload()` is simply empty.  A file that is damaged (SQLite's quick check
// finds fault with it, or it is no database) or was written by a newer
// version of the application is refused and left as it is: nothing is ever
// written into it.  The store is then unavailable and says why.
//
// Nothing ever waits for a file another program holds: that attempt fails at
// once.  Opening in the background tries such a file again a few times on
// the clock before giving up.
//
// Opening and every write return a Result whose error is a sentence for the
// user (UserToneStoreError); the database's own text goes to the log.  A
// read that fails (the store is not open, the file is unreadable) gives an
// empty list and says why in the log.
class UserToneStore : public QObject
{
    Q_OBJECT

public:
    // The schema version this build writes and understands.
    static constexpr int schemaVersion = 1;
    // The pauses before each new attempt at a file another program holds,
    // when opening in the background.
    static constexpr double busyRetryDelays[] = { 0.5, 1, 2, 4 };

    enum class State {
        Closed, // not opened yet, or closed
        Opening, // opening in the background
        Open,
        Unavailable, // the last attempt failed; problem() says why
    };
    Q_ENUM(State)

    // An empty path means defaultDatabasePath().  Nothing is opened yet.
    explicit UserToneStore(QString databasePath = {}, QObject *parent = nullptr);
    ~UserToneStore() override;

    // "UserTones.sqlite" in the application's data folder.
    static QString defaultDatabasePath();
    QString databasePath() const { return m_path; }

    // Opens the database now, creating or upgrading it as needed: one
    // attempt, Open or Unavailable after it.
    Result<void> open();
    // Opens the database on the clock, off the caller's turn: one attempt
    // when the clock next runs, and while another program holds the file, one
    // more after each of busyRetryDelays; then Unavailable.  Nothing while
    // the store is open or already opening.
    void openInBackground(Clock &clock);
    bool isOpen() const { return m_state == State::Open; }
    State state() const { return m_state; }
    // Why the store is Unavailable (Other in any other state).
    UserToneStoreError::Kind problem() const { return m_problem; }
    // What My Tones says while the store is not open: that the saved tones
    // are being opened, or could not be, why and where the file is.  Empty
    // while open.
    QString unavailableText() const;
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
    // After every successful write, and when the store opens or stops being
    // open: whatever a read gave may have changed.
    void changed();
    void stateChanged();

private:
    using Attempt = Result<void, UserToneStoreError::Kind>;

    QSqlDatabase database() const;
    // One attempt at opening; the connection is gone again after a failure.
    Attempt attemptOpen();
    void attemptInBackground();
    Attempt migrate(int fromVersion);
    void closeConnection();
    void setState(State state, UserToneStoreError::Kind problem = UserToneStoreError::Other);
    QList<UserTone> select(const QString &where, const QUuid &id = {}) const;
    Result<void> validate(const UserTone &tone) const;
    // The refusal of a write while the store is not open.
    Result<void> notOpen() const;
    // Logs the database's failure with what was being done, and returns the
    // user's sentence for it.  A file found damaged makes the store
    // unavailable.
    Result<void> failWrite(const QString &doing, const QSqlError &error);
    // Logs the failure and returns it.
    Result<void> fail(QString message) const;
    Attempt failOpen(UserToneStoreError::Kind kind, const QString &message);

    QString m_path;
    QString m_connectionName;
    State m_state = State::Closed;
    UserToneStoreError::Kind m_problem = UserToneStoreError::Other;
    std::unique_ptr<ZozavSingleShotScheduler> m_retry;
    int m_busyRetries = 0;
    // The stored ids of skipped records already reported in the log.
    mutable QSet<QString> m_reportedRecords;
};
