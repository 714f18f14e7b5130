// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavGattUuid.h"

namespace ZozavGattUuid {

QString text(const QBluetoothUuid &uuid)
{
    bool ok = false;
    // The 16-bit form is tried first, so 0xFFC0 gives "FFC0" rather than an eight-digit form.
    const quint16 short16 = uuid.toUInt16(&ok);
    if (ok)
        return QStringLiteral("%1").arg(short16, 4, 16, QLatin1Char('0')).toUpper();
    const quint32 short32 = uuid.toUInt32(&ok);
    if (ok)
        return QStringLiteral("%1").arg(short32, 8, 16, QLatin1Char('0')).toUpper();
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QBluetoothUuid fromText(const QString &text)
{
    bool ok = false;
    // Length picks the form. "ffc0" parses as 0xFFC0, while four non-hex characters give a null
    // UUID.
    if (text.size() == 4) {
        const uint value = text.toUInt(&ok, 16);
        return ok ? QBluetoothUuid(quint16(value)) : QBluetoothUuid();
    }
    if (text.size() == 8) {
        const uint value = text.toUInt(&ok, 16);
        return ok ? QBluetoothUuid(quint32(value)) : QBluetoothUuid();
    }
    // Any other length is parsed as a full UUID, and bad text yields a null UUID.
    return QBluetoothUuid(QUuid::fromString(text));
}

} // namespace ZozavGattUuid
