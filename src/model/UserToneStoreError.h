// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

class QSqlError;

// Why the saved tones could not be opened, read or written, as the user is
// told it.  The one place that turns a database failure into words: the
// database's own text goes to the log, never to the window.
class UserToneStoreError
{
    Q_GADGET
    Q_DECLARE_TR_FUNCTIONS(UserToneStoreError)

public:
    enum Kind {
        DiskFull,
        NoPermission, // the file or its folder cannot be written (or opened)
        Damaged, // the file is not a database, or not a whole one
        Busy, // another program holds the file
        NewerVersion, // written by a newer version of the application
        Other,
    };
    Q_ENUM(Kind)

    // The kind of an SQLite result code (primary or extended).
    static Kind kindOfCode(int sqliteCode);
    // The kind of a failed statement or connection; Other when the error
    // carries no SQLite code.
    static Kind kindOf(const QSqlError &error);

    // One sentence for the user, naming the file as "the saved tones file".
    static QString text(Kind kind);
};
