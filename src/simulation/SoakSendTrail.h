// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BLELogStore.h"

#include <QString>
#include <QStringList>

class Clock;

// The manager's diagnostic events during one send of a soak, for describing
// what happened in a send that ends badly: the upload's steps, the reads
// parsed and the link's drops, each with its time from the send's start.
// Writes nothing anywhere.
class SoakSendTrail final : public BLELogStore
{
public:
    explicit SoakSendTrail(Clock &clock);

    // Forgets the events so far; times count from now.
    void begin();
    QString text() const { return m_lines.join(QStringLiteral("; ")); }

    void append(const Entry &entry) override;

private:
    Clock &m_clock;
    double m_start = 0;
    QStringList m_lines;
};
