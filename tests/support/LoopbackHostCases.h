// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTest>

// The one table of hosts that are, or are not, this machine.  The test of
// LoopbackHost reads it, and so do the tests of each rule that asks
// LoopbackHost (the web services' address override, the artwork address
// normaliser, the artwork fetch rule), so the three cannot drift apart.
//
// Adds the columns "address" (the host as written in a URL: IPv6 in
// brackets) and "local", and one row per case.
inline void addLoopbackHostRows()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("local");
    const struct
    {
        const char *name;
        const char *address;
        bool local;
    } rows[] = {
        { "localhost", "localhost", true },
        { "localhost in capitals", "LocalHost", true },
        { "localhost.", "localhost.", true },
        { "a name under localhost", "img.localhost", true },
        { "a name under localhost.", "a.b.LOCALHOST.", true },
        { "127.0.0.1", "127.0.0.1", true },
        { "127.0.0.1.", "127.0.0.1.", true },
        { "the end of 127/8", "127.255.255.254", true },
        { "127 in short form", "127.1", true },
        { "::1", "[::1]", true },
        { "::1 written out", "[0:0:0:0:0:0:0:1]", true },
        { "mapped loopback", "[::ffff:127.0.0.1]", true },
        { "0.0.0.0", "0.0.0.0", true },
        { "::", "[::]", true },
        { "mapped 0.0.0.0", "[::ffff:0.0.0.0]", true },
        { "localhost as a label", "localhost.example.com", false },
        { "ending like localhost", "notlocalhost", false },
        { "loopback as a label", "127.0.0.1.example", false },
        { "128.0.0.1", "128.0.0.1", false },
        { "private range", "10.0.0.5", false },
        { "::2", "[::2]", false },
        { "mapped remote", "[::ffff:8.8.8.8]", false },
        { "a remote name", "img.example.com", false },
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.address) << row.local;
}
