// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How long the BlueZ stand-in takes over what bluetoothd takes time for, in
// seconds.  The defaults are of the order a real adapter and amp show.
struct BluezStandInTimings
{
    // From StartDiscovery (or an amp switched on during one) until an
    // advertising amp is sighted: about one advertising interval.
    double sighting = 0.2;
    // From Connect until the link is up ("Connected").
    double connect = 0.1;
    // From the link up until the attributes are resolved ("ServicesResolved"
    // and Connect's reply): the GATT discovery, or the cache's check.
    double resolve = 0.3;
    // A Connect to an amp that does not advertise (switched off, out of
    // range) fails after this long, as the kernel gives up on the LE
    // connection.
    double outOfRange = 20.0;
    // A device sighted but never connected is forgotten this long after
    // the discovery ended (bluetoothd's TemporaryTimeout).
    double temporary = 30.0;
};
