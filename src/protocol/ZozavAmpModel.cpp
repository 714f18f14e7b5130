// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavAmpModel.h"

QString zozavAmpModelDisplayText(ZozavAmpModel model)
{
    switch (model) {
    case ZozavAmpModel::Zozav40:
        return QStringLiteral("Zozav 40");
    case ZozavAmpModel::Zozav2:
        return QStringLiteral("Zozav 2");
    case ZozavAmpModel::ZozavGO:
        return QStringLiteral("Zozav GO");
    // Unknown, and any value outside the enum, falls through to "unknown".
    case ZozavAmpModel::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

ZozavAmpModel zozavAmpModelFromName(const QString &name)
{
    const QString lowered = name.toLower();
    // The match is by substring after lower-casing, so "ZOZAV 2 BT" gives Zozav2 and "Zozav40-X"
    // gives Zozav40; a name holding two patterns takes the first one tested.
    if (lowered.contains(QLatin1String("zozav 2")))
        return ZozavAmpModel::Zozav2;
    if (lowered.contains(QLatin1String("zozav go")))
        return ZozavAmpModel::ZozavGO;
    if (lowered.contains(QLatin1String("zozav 40")) || lowered.contains(QLatin1String("zozav40")))
        return ZozavAmpModel::Zozav40;
    return ZozavAmpModel::Unknown;
}
