// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothIdentifier.h"

#include "ZozavSavedAmpStore.h"

#include <QBluetoothUuid>

namespace QtBluetoothIdentifier {

QString of(const QBluetoothDeviceInfo &info)
{
    // The address wins over the UUID. Upper-casing gives the same text for one device however Qt
    // spells its digits.
    if (!info.address().isNull())
        return info.address().toString().toUpper();
    if (!info.deviceUuid().isNull())
        return info.deviceUuid().toString(QUuid::WithoutBraces).toUpper();
    return {};
}

QString normalized(const QString &identifier)
{
    return ZozavSavedAmpStore::normalizedIdentifier(identifier);
}

std::optional<QBluetoothAddress> address(const QString &identifier)
{
    const QString text = normalized(identifier);
    // Seventeen characters are six two-digit pairs and five separators; a 36-character UUID
    // identifier is turned away here.
    if (text.size() != 17) // not the six-pair address form
        return std::nullopt;
    const QBluetoothAddress result(text);
    // Text that QBluetoothAddress cannot parse, or that parses to the null address, names nothing
    // to connect to.
    if (result.isNull())
        return std::nullopt;
    return result;
}

std::optional<QString> name(const QBluetoothDeviceInfo &info)
{
    const QString text = info.name();
    if (text.isEmpty())
        return std::nullopt;
    if (!info.address().isNull()) {
        const QString standIn = info.address().toString().replace(QLatin1Char(':'), QLatin1Char('-'));
        if (text.compare(standIn, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    return text;
}

} // namespace QtBluetoothIdentifier
