// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// Where the user picks the file a saved tone is exported to.  The
// application asks through a file dialog; tests give answers of their own.
class ToneExportDialog
{
public:
    virtual ~ToneExportDialog() = default;
    // The path chosen for a file first named `suggestedName`, or nothing
    // when the user cancelled.
    virtual std::optional<QString> chooseFile(const QString &suggestedName) = 0;
    // Whether the existing file at `path` may be replaced.
    virtual bool confirmReplace(const QString &path) = 0;
};

// The platform's save dialog (the desktop portal's or GTK's where the
// platform theme offers one, else Qt's own), for JSON files.
class FileToneExportDialog final : public ToneExportDialog
{
    Q_DECLARE_TR_FUNCTIONS(FileToneExportDialog)

public:
    std::optional<QString> chooseFile(const QString &suggestedName) override;
    bool confirmReplace(const QString &path) override;
};
