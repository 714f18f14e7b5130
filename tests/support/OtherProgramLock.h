// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// An SQLite file held by another program, as a database browser holds it
// in the middle of a transaction: a real lock in SQLite's own file locking,
// which a process running as root meets like any other.  Header-only: the
// tests that use it link Qt SQL through the saved-tone store.

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QtGlobal>

class OtherProgramLock
{
public:
    enum Hold {
        // Nobody else may read or write (BEGIN EXCLUSIVE).
        Exclusive,
        // Others may read, nobody else may write (BEGIN IMMEDIATE).
        Writes,
    };

    OtherProgramLock(const QString &path, Hold hold)
        : m_name(QStringLiteral("tst.otherprogram.%1").arg(counter().fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("the other program could not open the file");
        QSqlQuery query(db);
        const QString begin
            = hold == Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE");
        if (!query.exec(begin))
            qFatal("the other program could not lock the file: %s", qPrintable(query.lastError().text()));
        m_held = true;
    }

    ~OtherProgramLock()
    {
        release();
        QSqlDatabase::removeDatabase(m_name);
    }

    OtherProgramLock(const OtherProgramLock &) = delete;
    OtherProgramLock &operator=(const OtherProgramLock &) = delete;

    // The other program ends its transaction and closes the file.
    void release()
    {
        if (!m_held)
            return;
        m_held = false;
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }

private:
    static QAtomicInteger<int> &counter()
    {
        static QAtomicInteger<int> value;
        return value;
    }

    QString m_name;
    bool m_held = false;
};
