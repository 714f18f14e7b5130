// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes an exported tone to its file.  The application writes through
// QSaveFile; tests make writes fail at will.
class ToneFileWriter
{
public:
    virtual ~ToneFileWriter() = default;
    // Replaces the file at `path` by `bytes` as a whole: afterwards it holds
    // either all of them or, on failure, what it held before.  On failure
    // `error` says why.
    virtual bool write(const QString &path, const QByteArray &bytes, QString *error) = 0;
};

// Writes into a temporary file beside the target and renames it over the
// target only once every byte is written.
class SaveFileToneWriter : public ToneFileWriter
{
public:
    bool write(const QString &path, const QByteArray &bytes, QString *error) override;

protected:
    // The write into the temporary file; the bytes written, or -1.
    virtual qint64 writeBytes(QIODevice &file, const QByteArray &bytes);
};
