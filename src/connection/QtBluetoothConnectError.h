// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What a refusal of bluetoothd's Device1.Connect means for a connection that
// is to be kept trying (the central's connect has no time limit).
namespace QtBluetoothConnectError {

enum class Kind {
    // Not refused: connected (also "already connected").
    none,
    // bluetoothd does not know the device (yet): it has to be sighted first.
    unknownDevice,
    // The amp is out of reach or the radio busy for the moment (out of
    // range, a connection attempt that timed out, another one under way,
    // the daemon restarting): try again later.
    passing,
    // Refused for good (not supported, not permitted, authentication,
    // any other failure): trying again changes nothing.
    lasting,
};

// `name` is the D-Bus error name (empty for success), `message` its text.
Kind classify(const QString &name, const QString &message);

// The text a user is shown for a lasting refusal.
QString describe(const QString &name, const QString &message);

} // namespace QtBluetoothConnectError
