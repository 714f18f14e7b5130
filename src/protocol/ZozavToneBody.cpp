// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavToneBody.h"

#include "ZozavMessageCursor.h"
#include "ZozavToneParser.h"

namespace {

constexpr quint8 str8Marker = 0xD9;
constexpr quint8 fixstrFirst = 0xA0;
constexpr quint8 fixstrLast = 0xBF;
constexpr quint8 floatMarker = 0xCA;
constexpr quint8 activeMarker = 0xC3;
constexpr quint8 inactiveMarker = 0xC2;
constexpr quint8 listMarkerBase = 0x90;
// List markers run from 0x90 to 0xFF, and the count is marker − 0x90, from 0 up to 111.
constexpr quint8 listMarkerLast = 0x90 + 0x6F;
constexpr quint8 parameterEntryMarker = 0x91;
constexpr int shortLayoutEffects = 7;
constexpr int maxLevels = 2;

std::optional<QByteArray> readText(ZozavMessageCursor &cursor)
{
    const auto marker = zozavPeekByte(cursor);
    if (!marker)
        return std::nullopt;
    // A fixstr's bytes start just after its marker, and the length is marker − 0xA0 (0xA3 gives
    // 3). A str8 has a length byte after 0xD9, and its bytes start two past the marker.
    qsizetype start = cursor.position + 1;
    qsizetype length = 0;
    if (*marker == str8Marker) {
        const auto byte = zozavPeekByte(cursor, 1);
        if (!byte)
            return std::nullopt;
        start = cursor.position + 2;
        length = *byte;
    } else if (*marker >= fixstrFirst && *marker <= fixstrLast) {
        length = *marker - fixstrFirst;
    } else {
        return std::nullopt;
    }
    // The bounds check comes before the cursor moves, so a text that overruns the data leaves the
    // cursor where it was.
    if (start + length > cursor.data.size())
        return std::nullopt;
    cursor.position = start + length;
    return cursor.data.mid(start, length);
}

std::optional<quint32> readBits(ZozavMessageCursor &cursor)
{
    // A number is 0xCA followed by four big-endian bytes. The bits are kept unconverted so that
    // comparisons are exact.
    if (zozavPeekByte(cursor) != floatMarker || cursor.remaining() < 5)
        return std::nullopt;
    quint32 bits = 0;
    for (qsizetype i = 1; i <= 4; ++i)
        bits = (bits << 8) | quint8(cursor.data.at(cursor.position + i));
    cursor.position += 5;
    return bits;
}

std::optional<QList<ZozavToneBody::Effect>> readEffects(ZozavMessageCursor &cursor, int count)
{
    QList<ZozavToneBody::Effect> effects;
    for (int i = 0; i < count; ++i) {
        ZozavToneBody::Effect effect;
        const auto dspId = readText(cursor);
        // Each read happens only if the one before it succeeded. A missing identifier leaves onOff
        // empty, and the read fails.
        const auto onOff = dspId ? zozavReadByte(cursor) : std::nullopt;
        if (!onOff || (*onOff != activeMarker && *onOff != inactiveMarker))
            return std::nullopt;
        effect.dspId = *dspId;
        effect.active = *onOff == activeMarker;
        const auto list = zozavReadByte(cursor);
        if (!list || *list < listMarkerBase || *list > listMarkerLast)
            return std::nullopt;
        for (int entry = 0; entry < *list - listMarkerBase; ++entry) {
            const auto index = zozavReadByte(cursor);
            const auto marker = index ? zozavReadByte(cursor) : std::nullopt;
            // An empty marker compares unequal to 0x91, so a truncated entry also fails here.
            const auto bits = marker == parameterEntryMarker ? readBits(cursor) : std::nullopt;
            if (!bits)
                return std::nullopt;
            effect.entries.append({ *index, *bits });
        }
        effects.append(effect);
    }
    return effects;
}

// Id and name after the two leading bytes.
bool readHeader(ZozavMessageCursor &cursor, ZozavToneBody &body)
{
    if (cursor.remaining() < 2)
        return false;
    // The two leading bytes are skipped without being checked.
    zozavCursorAdvance(cursor, 2);
    const auto id = readText(cursor);
    const auto name = id ? readText(cursor) : std::nullopt;
    if (!name)
        return false;
    body.id = *id;
    body.name = *name;
    return true;
}

std::optional<ZozavToneBody> readFull(const QByteArray &bytes)
{
    ZozavMessageCursor cursor(bytes);
    ZozavToneBody body;
    if (!readHeader(cursor, body))
        return std::nullopt;
    // Each optional field is read only if the one before it was read. A gap leaves the count empty
    // and rejects the full layout.
    body.version = readText(cursor);
    body.description = body.version ? readText(cursor) : std::nullopt;
    body.icon = body.description ? readText(cursor) : std::nullopt;
    body.bpm = body.icon ? readBits(cursor) : std::nullopt;
    const auto count = body.bpm ? zozavReadByte(cursor) : std::nullopt;
    if (!count || *count < listMarkerBase || *count > listMarkerLast)
        return std::nullopt;
    auto effects = readEffects(cursor, *count - listMarkerBase);
    if (!effects)
        return std::nullopt;
    body.effects = std::move(*effects);
    QList<quint32> levels;
    // Levels are read while more than the checksum byte remains, up to two. With a third number
    // present, the loop stops, more than one byte is left, and the read fails.
    while (cursor.remaining() > 1 && levels.size() < maxLevels) {
        const auto level = readBits(cursor);
        if (!level)
            return std::nullopt;
        levels.append(*level);
    }
    if (cursor.remaining() != 1)
        return std::nullopt;
    // Only the full layout sets levels, possibly as an empty list. The short layout leaves them
    // empty.
    body.levels = levels;
    return body;
}

std::optional<ZozavToneBody> readShort(const QByteArray &bytes)
{
    ZozavMessageCursor cursor(bytes);
    ZozavToneBody body;
    if (!readHeader(cursor, body))
        return std::nullopt;
    // The effects follow the name, or a one-character string after it.
    for (const bool shim : { false, true }) {
        // Each attempt starts from a copy of the cursor, so both begin just after the name.
        ZozavMessageCursor effectsCursor = cursor;
        // If there is no shim prefix, the second attempt is skipped.
        if (shim && !ZozavToneParser::skipShimPrefix(effectsCursor))
            break;
        auto effects = readEffects(effectsCursor, shortLayoutEffects);
        if (effects && effectsCursor.remaining() == 1) {
            body.effects = std::move(*effects);
            return body;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<ZozavToneBody> ZozavToneBody::read(const QByteArray &body)
{
    // The full layout is tried first, so a body that fits both layouts is read as full.
    if (auto full = readFull(body))
        return full;
    return readShort(body);
}
