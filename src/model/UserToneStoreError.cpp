// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserToneStoreError.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes (sqlite3.h); an extended code keeps its
// primary code in the low byte.
enum SqliteCode {
    SqlitePerm = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteAuth = 23,
    SqliteNotADatabase = 26,
};

} // namespace

UserToneStoreError::Kind UserToneStoreError::kindOfCode(int sqliteCode)
{
    // Masking with 0xff keeps only the primary code of an extended code, so an extended code such
    // as 270 (0x10E) has low byte 14 and gives NoPermission like SqliteCantOpen; any code not
    // listed, 0 included, gives Other.
    switch (sqliteCode & 0xff) {
    case SqliteFull:
        return DiskFull;
    case SqlitePerm:
    case SqliteReadOnly:
    case SqliteCantOpen:
    case SqliteAuth:
        return NoPermission;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return Damaged;
    case SqliteBusy:
    case SqliteLocked:
        return Busy;
    default:
        return Other;
    }
}

UserToneStoreError::Kind UserToneStoreError::kindOf(const QSqlError &error)
{
    bool ok = false;
    // The native code arrives as text, so a driver that reports none, or an empty string, makes
    // toInt fail; ok stays false and the result is Other rather than the kind of code 0.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? kindOfCode(code) : Other;
}

QString UserToneStoreError::text(Kind kind)
{
    switch (kind) {
    case DiskFull:
        return tr("The disk is full.");
    case NoPermission:
        return tr("Ampwright has no permission to change the saved tones file.");
    case Damaged:
        return tr("The saved tones file is damaged.");
    case Busy:
        return tr("Another program is using the saved tones file.");
    case NewerVersion:
        return tr("The saved tones file was written by a newer version of Ampwright.");
    // NewerVersion never comes from kindOfCode. Other breaks out to share the general sentence
    // below with any value outside the enum.
    case Other:
        break;
    }
    return tr("The saved tones file could not be read or written.");
}
