// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ZozavParsedTone.h"
#include "ZozavToneBody.h"
#include "ZozavTonePayload.h"

#include <QList>
#include <QString>

#include <optional>

// A tone as an amp holds it, in the terms that reading the amp's tone gives
// back: every field of the tone body as it stands in the bytes (texts,
// tempo, levels, and each effect's identifier, switch and values by their
// bits), and the name as printable text (the reader shows every other byte
// as a space) with seven effects by catalogue identifier, switch and values.
// Built from a tone about to be written (as the tone writer puts it on the
// wire) or from the amp's reply, so that the two can be compared: a tone is
// on the amp when the amp's read says so in every field the reply carries.
class AmpHeldTone
{
public:
    struct Effect
    {
        QString canonicalDspId;
        bool active = false;
        // Dense from index 0.  A value the reader cannot show (outside the
        // range it accepts) is absent and never compared.
        QList<std::optional<float>> values;
    };

    // The tone as the writer writes it: the name cut to what the format
    // holds, missing effects filled with switched-off noise gates, aliases
    // replaced and parameters made dense.
    static AmpHeldTone written(const ZozavTonePayload &payload);
    // What the amp's reply says it holds: the whole body where it reads
    // strictly, beside the name and chain the reader gave.
    static AmpHeldTone read(const ZozavParsedTone &reply);
    // A chain as read from the amp or shown on the board (whose name may
    // still hold the characters the reader cannot show).
    static AmpHeldTone read(const QString &name, const QList<AmpToneModel::EffectSlot> &chain);

    const QString &name() const { return m_name; }
    const QList<Effect> &effects() const { return m_effects; }
    const std::optional<ZozavToneBody> &body() const { return m_body; }

    // Nothing when `other` holds this tone; otherwise the first difference,
    // for the log ("effect 3: Twin, not Plexi").  Where both have a body,
    // every field that both bodies carry is compared exactly (a short reply
    // carries no version, description, icon, tempo or levels); otherwise the
    // name and the chain, values the reader cannot show left out.
    std::optional<QString> differenceFrom(const AmpHeldTone &other) const;

private:
    QString m_name;
    QList<Effect> m_effects;
    std::optional<ZozavToneBody> m_body;
};
