// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The one rule for which hosts are this machine.  The web services' address
// override, the artwork address normaliser and the artwork fetch rule all
// ask it, so an address counts as local for all of them or for none.
class LoopbackHost
{
public:
    // A host as QUrl::host() gives it (IPv6 without brackets), in any letter
    // case, with or without one final dot:
    // - "localhost" and every name under it ("img.localhost"): resolvers map
    //   them all to the loopback address;
    // - an address in 127.0.0.0/8, or ::1, or the IPv4-mapped form of either;
    // - the unspecified address 0.0.0.0 or ::, which a connection takes to
    //   this machine.
    static bool matches(const QString &host);
};
