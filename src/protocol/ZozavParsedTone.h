#pragma once

#include "AmpToneModel.h"

#include <QList>
#include <QString>

#include <optional>

// What reading a tone body gives: the tone's name and, on success, its effect
// slots (`effectSlots`).  Without them the read failed and the name means
// nothing.
struct ZozavParsedTone
{
    QString name;
    std::optional<QList<AmpToneModel::EffectSlot>> effectSlots;

    bool succeeded() const { return effectSlots.has_value(); }
};
