// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoakSendTrail.h"

#include "Clock.h"

namespace {

// How many events of one send the trail keeps.
constexpr qsizetype trailLimit = 40;

// Keeps transfer events other than per-chunk ones, plus parse, connect and disconnect events from
// any category.
bool isWanted(const BLELogStore::Entry &entry)
{
    if (entry.category == QLatin1String("transfer"))
        return !entry.event.startsWith(QLatin1String("chunk_"));
    return entry.event == QLatin1String("preset_parsed") || entry.event == QLatin1String("disconnected")
        || entry.event == QLatin1String("connected");
}

} // namespace

SoakSendTrail::SoakSendTrail(Clock &clock)
    : BLELogStore(clock, QString(), false)
    , m_clock(clock)
{
}

// Called at the start of each send, so each line's time counts from then.
void SoakSendTrail::begin()
{
    m_lines.clear();
    m_start = m_clock.elapsed();
}

void SoakSendTrail::append(const Entry &entry)
{
    // Once forty lines are held, later events are dropped rather than rotated, so the trail keeps
    // the start of the send.
    if (!isWanted(entry) || m_lines.size() >= trailLimit)
        return;
    // Fields every event of the link carries say nothing about the send.
    static const QStringList common { QStringLiteral("amp"), QStringLiteral("model"), QStringLiteral("mode"),
        QStringLiteral("uses_post_send_handshake") };
    QStringList fields;
    for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it) {
        if (!common.contains(it.key()))
            fields.append(it.key() + QLatin1Char('=') + it.value());
    }
    const QString details
        = fields.isEmpty() ? QString() : QLatin1Char('(') + fields.join(QLatin1Char(',')) + QLatin1Char(')');
    // For example, an event 1.234 s after begin with one field size=512 gives "+1.23s
    // <event>(size=512)".
    m_lines.append(
        QStringLiteral("+%1s %2%3").arg(m_clock.elapsed() - m_start, 0, 'f', 2).arg(entry.event, details));
}
