// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Pure helpers that build the values of Bluetooth log fields.  Nothing here
// lets an amp's real identifier or a vendor's private GATT layout reach a log.
namespace BLELogFields {

// A signal strength in dBm as a word: below -90 "very_weak", below -75
// "weak", below -60 "fair", below -45 "good", otherwise "strong".
QString rssiBucket(int rssi);

// "amp_" and 12 lower-case hex digits: the first 6 bytes of the SHA-256 of
// the UTF-8 of the identifier's upper-case text.  A UUID is taken in its
// canonical form (no braces); a device address works the same way.
QString anonymizedAmpID(const QString &identifier);

// The ten publicly assigned service and characteristic identifiers that the
// log may name (Device Information, Battery and their characteristics).
const QStringList &publicGattIdentifiers();

// The input strings that are public identifiers, sorted ascending.  A string
// is judged by its upper-case form cut to its first 4 characters.
QStringList publicUUIDList(const QStringList &uuids);

} // namespace BLELogFields
