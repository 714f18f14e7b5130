// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneJsonExport.h"

#include "BrowserLogging.h"
#include "SavedTonePayload.h"
#include "ToneExportDialog.h"
#include "ToneFileWriter.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ToneJsonExport::suggestedFileName(const QString &toneName)
{
    QString name = toneName;
    for (QChar &c : name) {
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    }
    return name + QStringLiteral(".json");
}

std::optional<QByteArray> ToneJsonExport::encode(const UserTone &tone)
{
    const Result<ZozavTonePayload> payload
        = SavedTonePayload::read(tone, QCoreApplication::translate("ToneJsonExport", "not exported"));
    if (!payload)
        return std::nullopt;
    Result<QByteArray> json = payload->toJson(ZozavTonePayload::JsonFormat::Pretty);
    if (!json)
        return std::nullopt;
    return *json;
}

ToneJsonExport::Outcome ToneJsonExport::run(
    const UserTone &tone, ToneExportDialog &dialog, ToneFileWriter &writer, QString *writtenPath)
{
    const std::optional<QByteArray> bytes = encode(tone);
    if (!bytes)
        return Outcome::Undecodable;
    const std::optional<QString> chosen = dialog.chooseFile(suggestedFileName(tone.name));
    if (!chosen || chosen->isEmpty())
        return Outcome::Cancelled;
    QString path = *chosen;
    // A native dialog returns the name as typed and has only checked that
    // name for an existing file; the suffix it was meant to add is ours to
    // add, and so is the question before replacing that file.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".json");
        if (QFileInfo::exists(path) && !dialog.confirmReplace(path))
            return Outcome::NotReplaced;
    }
    QString error;
    if (!writer.write(path, *bytes, &error)) {
        qCWarning(lcBrowser).noquote() << "Export of a saved tone failed:" << error;
        return Outcome::WriteFailed;
    }
    qCInfo(lcBrowser) << "Exported a saved tone," << bytes->size() << "bytes";
    if (writtenPath)
        *writtenPath = path;
    return Outcome::Written;
}
