// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SimulatedFrame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The simulated amp's own reading of what the application writes: a byte
// stream of blocks, each carrying one chunk, possibly cut into several
// writes.  It is strict, because it is the tests' oracle: every departure
// from the format (junk, a wrong header byte, a bad length, framing,
// checksum, a packed byte with bit 7 set, a sequence byte out of range, a
// multi-chunk prefix that does not match its slice) is noted in issues().
// Frames are still returned when only the checksum fails (checksumOk false).
class SimulatedFrameReader
{
public:
    static QByteArray unpack7(QByteArrayView payload);

    // Reads what `bytes` completes; `now` stamps the frames.
    QList<SimulatedFrame> feed(QByteArrayView bytes, double now = 0);
    // Forgets a partly received block (a new link).
    void reset() { m_buffer.clear(); }

    const QStringList &issues() const { return m_issues; }
    void clearIssues() { m_issues.clear(); }
    int bufferedBytes() const { return int(m_buffer.size()); }

private:
    std::optional<SimulatedFrame> readBlock(const QByteArray &block, double now);
    void note(const QString &issue) { m_issues.append(issue); }

    QByteArray m_buffer;
    QStringList m_issues;
};
