// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QString>

#include <optional>

// How devices seen through QtBluetooth are named to the rest of the
// application.  On Linux a device is known by its Bluetooth address; other
// platforms hand out a UUID instead.  Identifiers are always in the
// canonical upper-case form of ZozavSavedAmpStore::normalizedIdentifier().
namespace QtBluetoothIdentifier {

// The identifier of a device: its address, or its UUID where the platform
// hides addresses; empty when it has neither.
QString of(const QBluetoothDeviceInfo &info);

// The identifier in canonical form, empty when the text is no identifier.
QString normalized(const QString &identifier);

// The address an identifier names, when it names one a connection can be
// made to (a well-formed, non-zero address).  UUID identifiers name none.
std::optional<QBluetoothAddress> address(const QString &identifier);

// The name the device told, when it told one.  BlueZ stands in the address
// (written with dashes) for a device that has not told its name; that
// stand-in is no name.
std::optional<QString> name(const QBluetoothDeviceInfo &info);

} // namespace QtBluetoothIdentifier
