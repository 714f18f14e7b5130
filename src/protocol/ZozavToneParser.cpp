// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavToneParser.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 activeMarker = 0xC3;
constexpr quint8 inactiveMarker = 0xC2;
constexpr quint8 listMarkerBase = 0x90;
constexpr quint8 parameterEntryMarker = 0x91;
// A tone on the amp holds seven effects, one per chain position.
constexpr int chainLength = 7;
// A parameter whose value cannot be taken stays here.
constexpr float unreadParameterValue = 0.5f;

} // namespace

float ZozavToneParser::parameterLimit(const QString &dspId, int index)
{
    // The six-band equalisers' level may boost a little above unity.
    if (index == 6 && (dspId == "GuitarEQ6"_L1 || dspId == "BassEQ6"_L1))
        return 1.201f;
    return 1.001f;
}

std::optional<std::pair<QString, ZozavMessageCursor>> ZozavToneParser::readClassicHeader(
    const QByteArray &body)
{
    if (body.size() < 2)
        return std::nullopt;
    // Reading starts past the two leading bytes. The tone id is read only to step over it.
    ZozavMessageCursor cursor(body, 2);
    if (!zozavReadString(cursor))
        return std::nullopt;
    auto name = zozavReadString(cursor);
    if (!name)
        return std::nullopt;
    return std::make_pair(*name, cursor);
}

std::optional<QList<ZozavToneParser::EffectSlot>> ZozavToneParser::parseEffects(
    ZozavMessageCursor &cursor, int count)
{
    // A count of zero fails, so a full layout whose count marker is 0x90 is not accepted here.
    if (count < 1)
        return std::nullopt;
    QList<EffectSlot> result;
    result.reserve(count);
    for (int record = 0; record < count; ++record) {
        const auto dspId = zozavReadString(cursor);
        // An empty identifier rejects the whole read.
        if (!dspId || dspId->isEmpty())
            return std::nullopt;
        const auto onOff = zozavReadByte(cursor);
        if (!onOff || (*onOff != activeMarker && *onOff != inactiveMarker))
            return std::nullopt;
        const auto listHeader = zozavReadByte(cursor);
        if (!listHeader || *listHeader < listMarkerBase)
            return std::nullopt;
        const int entries = *listHeader - listMarkerBase;

        // Parameters start at 0.5 and are marked unstored. The entry count sets how many
        // parameters there are, so an index must be below it.
        QList<float> values(entries, unreadParameterValue);
        QList<bool> stored(entries, false);
        for (int entry = 0; entry < entries; ++entry) {
            const auto index = zozavReadByte(cursor);
            if (!index)
                return std::nullopt;
            const auto marker = zozavReadByte(cursor);
            if (!marker || *marker != parameterEntryMarker)
                return std::nullopt;
            const auto value = zozavReadFloat(cursor);
            // An index out of range fails the whole read, whereas a bad value only skips its
            // entry.
            if (!value || *index >= entries)
                return std::nullopt;
            // For a repeated index, the first valid value is kept. Example: for GuitarEQ6, 1.15 at
            // index 6 is stored, while 1.15 at index 5 is skipped and stays 0.5.
            if (stored.at(*index) || !std::isfinite(*value) || *value < 0.0f
                || *value > parameterLimit(*dspId, *index))
                continue;
            values[*index] = *value;
            stored[*index] = true;
        }
        // The wire identifier is left empty.
        result.append(EffectSlot { *dspId, std::nullopt, *onOff == activeMarker, values });
    }
    // One byte left over is the body's checksum, which is not checked.
    if (cursor.remaining() == 1)
        zozavCursorAdvance(cursor, 1);
    return result;
}

bool ZozavToneParser::skipShimPrefix(ZozavMessageCursor &cursor)
{
    const auto first = zozavPeekByte(cursor, 0);
    if (!first)
        return false;
    // In fixstr form, the marker and one byte are skipped, provided that byte is below 0x80 and
    // the next one is at least 0xA0, such as the identifier's string marker.
    if (*first >= 0xA0 && *first <= 0xBF) {
        const auto character = zozavPeekByte(cursor, 1);
        const auto next = zozavPeekByte(cursor, 2);
        if (!character || !next || *character >= 0x80 || *next < 0xA0)
            return false;
        zozavCursorAdvance(cursor, 2);
        return true;
    }
    // In str8 form, the length must be exactly 1. Three bytes are skipped, and the byte at offset
    // 3 must be at least 0xA0.
    if (*first == 0xD9) {
        const auto length = zozavPeekByte(cursor, 1);
        const auto next = zozavPeekByte(cursor, 3);
        if (!length || !next || *length != 0x01 || *next < 0xA0)
            return false;
        zozavCursorAdvance(cursor, 3);
        return true;
    }
    return false;
}

ZozavParsedTone ZozavToneParser::parseZozav2(const QByteArray &body)
{
    const auto header = readClassicHeader(body);
    if (!header)
        return {};
    const auto &[name, afterName] = *header;

    ZozavMessageCursor cursor = afterName;
    // The shim is optional, so whether it was skipped does not matter.
    skipShimPrefix(cursor);
    if (auto effects = parseEffects(cursor, chainLength))
        return { name, std::move(effects), std::nullopt };
    // The scan starts just after the name, ignoring any shim skipped above.
    return compactScan(name, body, afterName.position);
}

ZozavParsedTone ZozavToneParser::parseWithFallbacks(const QByteArray &body)
{
    const auto header = readClassicHeader(body);
    if (!header)
        return {};
    const auto &[name, afterName] = *header;

    // The full layout: version, description, icon, bpm, effect count.
    {
        ZozavMessageCursor cursor = afterName;
        // The full layout needs three strings and a float before the count marker.
        const bool described = zozavReadString(cursor) && zozavReadString(cursor) && zozavReadString(cursor);
        if (described && zozavReadFloat(cursor)) {
            const auto countByte = zozavReadByte(cursor);
            // The count is the marker − 0x90. Zero is rejected by parseEffects.
            if (countByte && *countByte >= listMarkerBase) {
                if (auto effects = parseEffects(cursor, *countByte - listMarkerBase))
                    return { name, std::move(effects), std::nullopt };
            }
        }
    }
    // Effects straight after the name.
    {
        ZozavMessageCursor cursor = afterName;
        skipShimPrefix(cursor);
        if (auto effects = parseEffects(cursor, chainLength))
            return { name, std::move(effects), std::nullopt };
    }
    // The scan starts just after the name, as in parseZozav2.
    return compactScan(name, body, afterName.position);
}
