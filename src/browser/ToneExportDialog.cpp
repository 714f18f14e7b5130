// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneExportDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// The folder the last export of this session went to; never stored.
QString &lastFolder()
{
    // A function-local static holds one folder per process; it stays empty until an export is
    // accepted, and startFolder treats empty as unset.
    static QString folder;
    return folder;
}

} // namespace

FileToneExportDialog::FileToneExportDialog(QWindow *window)
    : m_window(window)
{
}

QString FileToneExportDialog::startFolder(const QString &lastUsed)
{
    // The folder is checked on every call because it may have been removed or renamed since the
    // last export.
    if (!lastUsed.isEmpty() && QFileInfo(lastUsed).isDir())
        return lastUsed;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void FileToneExportDialog::placeOverWindow(QWidget &dialog) const
{
    // m_window is a QPointer, so it is also null when the window has since been destroyed; the
    // dialog then keeps its default placement.
    if (!m_window)
        return;
    // A widget dialog has a window of its own only once made; the platform's
    // dialog and Qt's both open over (and amid) that window's parent.
    dialog.winId();
    // If no native handle exists even after winId(), no parent is set.
    if (QWindow *handle = dialog.windowHandle())
        handle->setTransientParent(m_window);
}

std::unique_ptr<QFileDialog> FileToneExportDialog::saveDialog(const QString &suggestedName) const
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(tr("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    // The directory is set before selectFile so the suggested name is filled in within that
    // folder.
    dialog->setDirectory(startFolder(lastFolder()));
    dialog->selectFile(suggestedName);
    placeOverWindow(*dialog);
    return dialog;
}

std::optional<QString> FileToneExportDialog::chooseFile(const QString &suggestedName)
{
    const std::unique_ptr<QFileDialog> dialog = saveDialog(suggestedName);
    // A rejected dialog and an accepted one with no selection both return nothing, and run()
    // reports that as Cancelled.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog->selectedFiles().constFirst();
    // The folder is remembered as soon as a file is chosen, even if the write later fails, so the
    // next export opens beside it.
    lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

bool FileToneExportDialog::confirmReplace(const QString &path)
{
    const QString text
        = tr("\u201C%1\u201D already exists. Do you want to replace it?").arg(QFileInfo(path).fileName());
    QMessageBox question(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::Cancel);
    // Cancel is the default, so pressing Enter keeps the existing file.
    question.setDefaultButton(QMessageBox::Cancel);
    placeOverWindow(question);
    // Any answer other than Yes, including closing the box, keeps the file.
    return question.exec() == QMessageBox::Yes;
}
