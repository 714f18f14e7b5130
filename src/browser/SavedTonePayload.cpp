// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SavedTonePayload.h"

#include "BrowserLogging.h"
#include "DisplayText.h"

#include <QCoreApplication>
#include <QUuid>

namespace SavedTonePayload {

Result<ZozavTonePayload> read(const UserTone &tone, const QString &notDone)
{
    // A payload that reads is returned as it is. Otherwise a warning with the tone's name and id
    // is logged, and a translated Failure is returned. In that message the name is isolated so it
    // cannot change the direction of the text around it.
    std::optional<ZozavTonePayload> payload = tone.payload();
    if (payload)
        return std::move(*payload);
    qCWarning(lcBrowser).noquote() << QStringLiteral("The saved tone \"%1\" (%2) does not read as a tone; %3")
                                          .arg(tone.name, tone.id.toString(QUuid::WithoutBraces), notDone);
    return Failure(QCoreApplication::translate(
        "SavedTonePayload", "The saved tone \u201c%1\u201d does not read as a tone and was %2.")
                       .arg(DisplayText::isolated(tone.name), notDone));
}

} // namespace SavedTonePayload
