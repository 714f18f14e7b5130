// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"

#include <QStringList>

// Lets QCOMPARE print live effect slots (and lists of them) readably.
inline char *toString(const AmpToneEffectSlot &slot)
{
    QStringList values;
    for (float v : slot.params)
        values << QString::number(v);
    const QString text = QStringLiteral("%1 (wire %2) %3 [%4]")
                             .arg(slot.dspId, slot.wireDspId.value_or(QStringLiteral("-")),
                                 slot.active ? QStringLiteral("on") : QStringLiteral("off"),
                                 values.join(QStringLiteral(", ")));
    return qstrdup(text.toUtf8().constData());
}
