#include "SavedTonePayload.h"

#include "BrowserLogging.h"

#include <QUuid>

namespace SavedTonePayload {

std::optional<ZozavTonePayload> read(const UserTone &tone, const QString &notDone)
{
    std::optional<ZozavTonePayload> payload = tone.payload();
    if (!payload) {
        qCWarning(lcBrowser).noquote()
            << QStringLiteral("The saved tone \"%1\" (%2) does not read as a tone; %3")
                   .arg(tone.name, tone.id.toString(QUuid::WithoutBraces), notDone);
    }
    return payload;
}

} // namespace SavedTonePayload
