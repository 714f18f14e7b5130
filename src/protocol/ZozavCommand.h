// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

#include <optional>

// One amp message, decoded or outgoing: command and sub-command codes, the
// unpacked body and, for a decoded message, the sequence byte of its chunk (of
// the last chunk for a joined multi-chunk message).
struct ZozavCommand
{
    quint8 cmd = 0;
    quint8 sub = 0;
    QByteArray data;
    std::optional<quint8> sequence;

    friend bool operator==(const ZozavCommand &, const ZozavCommand &) = default;
};

Q_DECLARE_METATYPE(ZozavCommand)
