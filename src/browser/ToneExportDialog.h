// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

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
// platform theme offers one, else Qt's own), for JSON files, over the
// window the export was asked in.  It opens in the folder the last export
// of this session went to, else in the user's documents folder.
class FileToneExportDialog final : public ToneExportDialog
{
    Q_DECLARE_TR_FUNCTIONS(FileToneExportDialog)

public:
    // `window`: the window the dialogs open over (none: the screen's middle).
    explicit FileToneExportDialog(QWindow *window = nullptr);

    std::optional<QString> chooseFile(const QString &suggestedName) override;
    bool confirmReplace(const QString &path) override;

    // The folder the save dialog opens in: `lastUsed` while it is a folder,
    // else the documents folder while there is one, else the home folder (a
    // dialog sent to a folder that is not there shows the one the process
    // was started in).
    static QString startFolder(const QString &lastUsed);
    // The save dialog as chooseFile() shows it, not yet shown.
    std::unique_ptr<QFileDialog> saveDialog(const QString &suggestedName) const;

private:
    // Gives a dialog's window the one to open over.
    void placeOverWindow(QWidget &dialog) const;

    QPointer<QWindow> m_window;
};
