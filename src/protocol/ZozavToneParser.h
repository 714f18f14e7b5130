// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "EffectInfo.h"
#include "ZozavMessageCursor.h"
#include "ZozavParsedTone.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads the tone body that an amp sends back into a tone name and effect
// slots.  Replies differ in shape between amp models, so there are three ways
// of reading a body: the full layout (header, version, description, icon,
// bpm, effect count, effects), effects straight after the name, and a scan of
// the bytes for known effect identifiers.  Pure functions.
class ZozavToneParser
{
public:
    using EffectSlot = AmpToneModel::EffectSlot;

    // Header, then seven effects straight after the name (past a one-character
    // shim), else the compact scan.
    static ZozavParsedTone parseZozav2(const QByteArray &body);
    // Header, then the full layout, else seven effects straight after the
    // name, else the compact scan.
    static ZozavParsedTone parseWithFallbacks(const QByteArray &body);

    // Skips the two leading bytes and the tone id, reads the name.  Gives the
    // name and a cursor just after it, or nothing.
    static std::optional<std::pair<QString, ZozavMessageCursor>> readClassicHeader(const QByteArray &body);
    // Reads `count` effect records; nothing when any of them is malformed.
    static std::optional<QList<EffectSlot>> parseEffects(ZozavMessageCursor &cursor, int count);
    // Skips a one-character string in front of the effect list; true when it
    // skipped one.
    static bool skipShimPrefix(ZozavMessageCursor &cursor);
    // Scans the body from `start` for known effect identifiers and arranges
    // what it finds into the seven chain positions.
    static ZozavParsedTone compactScan(const QString &name, const QByteArray &body, qsizetype start);

    // The catalogue entry a string found by the scan stands for, by suffix or
    // prefix; nothing for strings shorter than 4 characters.
    static const EffectInfo *normalizedEffect(const QString &text);
    // The highest value a parameter may take; anything above is ignored.
    static float parameterLimit(const QString &dspId, int index);
};
