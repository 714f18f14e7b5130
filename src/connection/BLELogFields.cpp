// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BLELogFields.h"

#include "ZozavSavedAmpStore.h"

#include <QCryptographicHash>

#include <algorithm>

namespace BLELogFields {

// The boundaries are exclusive: -90 gives "weak" and -45 gives "strong".
QString rssiBucket(int rssi)
{
    if (rssi < -90)
        return QStringLiteral("very_weak");
    if (rssi < -75)
        return QStringLiteral("weak");
    if (rssi < -60)
        return QStringLiteral("fair");
    if (rssi < -45)
        return QStringLiteral("good");
    return QStringLiteral("strong");
}

QString anonymizedAmpID(const QString &identifier)
{
    // A UUID in braces (as QBluetoothUuid writes it) is the same amp as
    // without; an address or any other text is taken as it is, upper-cased.
    QString canonical = ZozavSavedAmpStore::normalizedIdentifier(identifier);
    // A 38-character braced form is retried as its inner 36 characters, so "{uuid}" and "uuid"
    // hash the same.
    if (canonical.isEmpty() && identifier.size() == 38 && identifier.startsWith(u'{')
        && identifier.endsWith(u'}'))
        canonical = ZozavSavedAmpStore::normalizedIdentifier(identifier.mid(1, 36));
    if (canonical.isEmpty())
        canonical = identifier.toUpper();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
    // Six digest bytes give 12 lower-case hex digits after "amp_".
    return QStringLiteral("amp_") + QString::fromLatin1(digest.left(6).toHex());
}

const QStringList &publicGattIdentifiers()
{
    static const QStringList identifiers = {
        QStringLiteral("180A"),
        QStringLiteral("180F"),
        QStringLiteral("2A19"),
        QStringLiteral("2A23"),
        QStringLiteral("2A24"),
        QStringLiteral("2A25"),
        QStringLiteral("2A26"),
        QStringLiteral("2A27"),
        QStringLiteral("2A29"),
        QStringLiteral("2A50"),
    };
    return identifiers;
}

QStringList publicUUIDList(const QStringList &uuids)
{
    QStringList result;
    for (const QString &uuid : uuids) {
        QString key = uuid.toUpper();
        // Longer keys are cut to 4 characters, so a full 128-bit string like "0000180A-..."
        // becomes "0000" and is not kept; "2a19" matches as "2A19".
        if (key.size() != 4)
            key.truncate(4);
        if (publicGattIdentifiers().contains(key))
            result.append(uuid);
    }
    // The sort compares the original strings, so case affects the order.
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace BLELogFields
