// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ZozavToneBody.h"

#include <QList>
#include <QString>

#include <optional>

// What reading a tone body gives: the tone's name and, on success, its effect
// slots (`effectSlots`).  Without them the read failed and the name means
// nothing.  Beside them, every field the body carries, exactly as it stands
// (`body`), when the body reads strictly in one of its layouts: what the amp
// reports it holds, for comparing with what was written to it.
struct ZozavParsedTone
{
    QString name;
    std::optional<QList<AmpToneModel::EffectSlot>> effectSlots;
    std::optional<ZozavToneBody> body;

    bool succeeded() const { return effectSlots.has_value(); }
};
