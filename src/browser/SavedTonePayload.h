// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"
#include "UserTone.h"

#include <QString>

// The tone held by a saved record, read for an action on it (a send, an
// export).  A record whose stored content does not read as a tone is
// dropped from that action with a warning that names the record; the
// record itself stays as it is.
namespace SavedTonePayload {

// `notDone` ends the warning, for instance "not sent".  The error is the
// same for the user: "The saved tone “Lead” does not read as a tone and
// was not sent."
Result<ZozavTonePayload> read(const UserTone &tone, const QString &notDone);

} // namespace SavedTonePayload
