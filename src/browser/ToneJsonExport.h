// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "UserTone.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ToneExportDialog;
class ToneFileWriter;

// "Export as JSON" of a saved tone: its payload, pretty-printed with sorted
// keys, written to a file the user picks.  Every failure ends quietly for
// the user (a record that does not read and a failed write are logged); an
// existing file is only ever replaced whole.
class ToneJsonExport
{
public:
    enum class Outcome {
        Undecodable, // the stored payload does not read as a tone: no dialog
        Cancelled, // the user picked no file
        NotReplaced, // the user kept the existing file
        WriteFailed,
        Written,
    };

    // The tone's name with ".json" appended, each "/" and each control
    // character made "_", so the name never leads the dialog to another
    // folder.
    static QString suggestedFileName(const QString &toneName);
    // The payload as the exported file holds it; nothing when it does not
    // read or cannot be written.
    static std::optional<QByteArray> encode(const UserTone &tone);

    // Runs the whole export.  `writtenPath` receives the file written.
    static Outcome run(const UserTone &tone, ToneExportDialog &dialog, ToneFileWriter &writer,
        QString *writtenPath = nullptr);
};
