#include "ZozavAmpModel.h"

QString zozavAmpModelDisplayText(ZozavAmpModel model)
{
    switch (model) {
    case ZozavAmpModel::zozav40:
        return QStringLiteral("Zozav 40");
    case ZozavAmpModel::zozav2:
        return QStringLiteral("Zozav 2");
    case ZozavAmpModel::zozavGO:
        return QStringLiteral("Zozav GO");
    case ZozavAmpModel::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

ZozavAmpModel zozavAmpModelFromName(const QString &name)
{
    const QString lowered = name.toLower();
    if (lowered.contains(QLatin1String("zozav 2")))
        return ZozavAmpModel::zozav2;
    if (lowered.contains(QLatin1String("zozav go")))
        return ZozavAmpModel::zozavGO;
    if (lowered.contains(QLatin1String("zozav 40")) || lowered.contains(QLatin1String("zozav40")))
        return ZozavAmpModel::zozav40;
    return ZozavAmpModel::unknown;
}
