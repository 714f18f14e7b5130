// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ZozavTonePayload.h"

#include <QList>
#include <QString>

#include <optional>

// The soak's own judge of what a send left behind.  It looks at the tone the
// simulated amp stores, field by field and every number by its float bits,
// and shares no code with the application's check of an upload, so that a
// fault in that check cannot hide itself here.
class SoakJudge
{
public:
    // The tone as the amp stores it once the application has written `sent`:
    // - the five texts cut to 255 UTF-8 bytes at a character boundary;
    // - no tempo stored as 120;
    // - seven effects, missing ones a switched-off noise gate, each under the
    //   identifier the writer puts for an alias;
    // - each effect's values from index 0 up to the catalogue's count or the
    //   highest index given, 0 where none was given;
    // - the levels after the effects read in order: a loudness, then an extra
    //   gain, so that an extra gain sent alone is stored as the loudness.
    static ZozavTonePayload stored(const ZozavTonePayload &sent);

    // Nothing when `held` is `expected` in every field; otherwise the first
    // difference ("bpm 96, not 120").
    static std::optional<QString> toneDifference(
        const ZozavTonePayload &expected, const ZozavTonePayload &held);

    // Nothing when the board shows the tone the amp holds: the name as a read
    // shows it (each byte outside printable ASCII a space) and seven slots with
    // the amp's effects by catalogue identifier, switches and values by bits.
    static std::optional<QString> boardDifference(
        const QString &boardName, const QList<AmpToneModel::EffectSlot> &board, const ZozavTonePayload &held);
};
