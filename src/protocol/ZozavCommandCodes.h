// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

// Command and sub-command codes of the amp messages.
namespace ZozavCommandCodes {

// Commands.
inline constexpr quint8 appWrite = 0x01; // application to amp
inline constexpr quint8 appRequest = 0x02; // application to amp
inline constexpr quint8 ampMessage = 0x03; // the amp's messages and replies
inline constexpr quint8 ampAck = 0x04; // acknowledgements
inline constexpr quint8 ampAckAlt = 0x05; // acknowledgements

// Sub-commands.
inline constexpr quint8 tone = 0x01; // a tone (multi-chunk), or the current-preset request
inline constexpr quint8 setParameter = 0x04;
inline constexpr quint8 replaceEffect = 0x06;
inline constexpr quint8 toggleEffect = 0x15;
inline constexpr quint8 liveSync = 0x1A;
inline constexpr quint8 serialNumber = 0x23;
inline constexpr quint8 parameterChanged = 0x37;
inline constexpr quint8 presetSwitch = 0x38;
inline constexpr quint8 ignored = 0x62;

// Whether a chunk with these codes belongs to a multi-chunk message.
constexpr bool isMultiChunk(quint8 cmd, quint8 sub)
{
    return (cmd == appWrite || cmd == ampMessage) && sub == tone;
}

} // namespace ZozavCommandCodes
