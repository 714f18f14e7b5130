// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneFileWriter.h"

#include <QSaveFile>

bool SaveFileToneWriter::write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // If opening fails, the target has not been touched yet.
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write counts as failure; QSaveFile may report no error text for it, so a fixed
    // message stands in.
    if (writeBytes(file, bytes) != bytes.size()) {
        if (error)
            *error = file.errorString().isEmpty() ? QStringLiteral("the file was not written whole")
                                                  : file.errorString();
        // Discarding the temporary file leaves the target holding its old contents.
        file.cancelWriting();
        return false;
    }
    // Commit is the rename over the target; if it fails, the target keeps what it held.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

qint64 SaveFileToneWriter::writeBytes(QIODevice &file, const QByteArray &bytes)
{
    // A virtual hook that tests can override to return a short count or -1.
    return file.write(bytes);
}
