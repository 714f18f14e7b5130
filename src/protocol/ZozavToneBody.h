// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

// Everything a tone body carries, as it stands in the bytes: each text as
// its bytes and each number as its float's bits, so that two bodies can be
// compared exactly.  A body of the full layout carries every field; a short
// reply (the name followed by the effects) carries no version, description,
// icon, tempo or levels, and those stay empty.
struct ZozavToneBody
{
    struct Effect
    {
        QByteArray dspId;
        bool active = false;
        // The parameter entries in the order they stand: index and the bits
        // of the value.
        QList<std::pair<quint8, quint32>> entries;

        friend bool operator==(const Effect &, const Effect &) = default;
    };

    QByteArray id;
    QByteArray name;
    std::optional<QByteArray> version;
    std::optional<QByteArray> description;
    std::optional<QByteArray> icon;
    std::optional<quint32> bpm;
    QList<Effect> effects;
    // The numbers between the effects and the checksum: a loudness, then an
    // extra gain, each written only when the tone has it.
    std::optional<QList<quint32>> levels;

    // Reads a body strictly, in the full layout (two leading bytes, id, name,
    // version, description, icon, tempo, the effect count and as many
    // effects, up to two levels, the checksum) or the short one (two leading
    // bytes, id, name, a one-character string now and then, seven effects,
    // the checksum): every value where its layout puts it, strings in their
    // fixstr (0xA0..0xBF) or str8 form, and nothing left over.  Nothing when
    // the body is of neither layout.  The checksum is not checked.
    static std::optional<ZozavToneBody> read(const QByteArray &body);
};
