// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BluezDBusTypes.h"

#include <QDBusMetaType>

namespace BluezDBus {

// Registers marshalling for the three map types, so QVariant::fromValue can put them into messages
// and qdbus_cast can read them back.
void registerTypes()
{
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
    qDBusRegisterMetaType<ManufacturerData>();
}

QString uuid(const QString &text)
{
    const QString lower = text.toLower();
    // Four and eight hex digits are widened with the Bluetooth base UUID; every other length, full
    // UUIDs included, is only lower-cased.
    if (lower.size() == 4)
        return QStringLiteral("0000") + lower + QStringLiteral("-0000-1000-8000-00805f9b34fb");
    if (lower.size() == 8)
        return lower + QStringLiteral("-0000-1000-8000-00805f9b34fb");
    return lower;
}

QStringList flags(ZozavGattCharacteristic::Properties properties)
{
    using Property = ZozavGattCharacteristic::Property;
    QStringList result;
    // Names follow this fixed order whatever the combination; no properties gives an empty list.
    if (properties & Property::Broadcast)
        result.append(QStringLiteral("broadcast"));
    if (properties & Property::Read)
        result.append(QStringLiteral("read"));
    if (properties & Property::WriteWithoutResponse)
        result.append(QStringLiteral("write-without-response"));
    if (properties & Property::Write)
        result.append(QStringLiteral("write"));
    if (properties & Property::Notify)
        result.append(QStringLiteral("notify"));
    if (properties & Property::Indicate)
        result.append(QStringLiteral("indicate"));
    return result;
}

QString devicePath(const QString &adapterPath, const QString &address)
{
    // Works on a copy of the address: it is upper-cased and its colons become underscores, so
    // "aa:bb" gives ".../dev_AA_BB".
    return adapterPath + QStringLiteral("/dev_")
        + QString(address).toUpper().replace(QLatin1Char(':'), QLatin1Char('_'));
}

} // namespace BluezDBus
