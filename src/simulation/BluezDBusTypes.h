// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavGattCharacteristic.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The D-Bus shapes of BlueZ's object tree, and the conversions between the
// connection code's names and BlueZ's.
namespace BluezDBus {

inline const QString service = QStringLiteral("org.bluez");
inline const QString adapterInterface = QStringLiteral("org.bluez.Adapter1");
inline const QString deviceInterface = QStringLiteral("org.bluez.Device1");
inline const QString gattServiceInterface = QStringLiteral("org.bluez.GattService1");
inline const QString gattCharacteristicInterface = QStringLiteral("org.bluez.GattCharacteristic1");
inline const QString gattDescriptorInterface = QStringLiteral("org.bluez.GattDescriptor1");
inline const QString objectManagerInterface = QStringLiteral("org.freedesktop.DBus.ObjectManager");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString introspectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
// The client characteristic configuration descriptor.
inline const QString configurationDescriptorUuid = QStringLiteral("00002902-0000-1000-8000-00805f9b34fb");

// Interface name → its properties (a{sa{sv}}).
using InterfaceMap = QMap<QString, QVariantMap>;
// Object path → its interfaces (a{oa{sa{sv}}}), what GetManagedObjects answers.
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
// Company identifier → data (a{qv}).
using ManufacturerData = QMap<quint16, QDBusVariant>;

// Registers the types above with QtDBus; safe to call more than once.
void registerTypes();

// The 128-bit lower-case form BlueZ uses for a UUID in the connection code's
// text form ("FFC0" → "0000ffc0-0000-1000-8000-00805f9b34fb").
QString uuid(const QString &text);
// BlueZ's "Flags" of a characteristic with these properties.
QStringList flags(ZozavGattCharacteristic::Properties properties);
// "/org/bluez/hci0/dev_C0_FF_EE_00_00_02" for an adapter path and an address.
QString devicePath(const QString &adapterPath, const QString &address);

} // namespace BluezDBus

Q_DECLARE_METATYPE(BluezDBus::InterfaceMap)
Q_DECLARE_METATYPE(BluezDBus::ManagedObjects)
Q_DECLARE_METATYPE(BluezDBus::ManufacturerData)
