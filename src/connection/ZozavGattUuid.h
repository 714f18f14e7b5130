// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QBluetoothUuid>
#include <QString>

// The text form in which services and characteristics are named throughout
// the connection code: four upper-case hex digits for a 16-bit Bluetooth UUID
// ("FFC0", "180A"), eight for a 32-bit one, otherwise the full upper-case UUID
// without braces.
namespace ZozavGattUuid {

QString text(const QBluetoothUuid &uuid);
// The inverse of text() (also accepts lower case); a null UUID for bad text.
QBluetoothUuid fromText(const QString &text);

} // namespace ZozavGattUuid
