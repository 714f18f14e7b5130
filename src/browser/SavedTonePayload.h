#pragma once

#include "UserTone.h"

#include <QString>

#include <optional>

// The tone held by a saved record, read for an action on it (a send, an
// export).  A record whose stored content does not read as a tone is
// dropped from that action with a warning that names the record; the
// record itself stays as it is.
namespace SavedTonePayload {

// `notDone` ends the warning, for instance "not sent".
std::optional<ZozavTonePayload> read(const UserTone &tone, const QString &notDone);

} // namespace SavedTonePayload
