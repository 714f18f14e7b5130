// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavEventLog.h"

#include "BLELogFields.h"
#include "BLELogStore.h"
#include "Clock.h"

ZozavEventLog::ZozavEventLog(Clock &clock, BLELogStore *store)
    : m_clock(clock)
    , m_store(store)
{
}

void ZozavEventLog::setLinkedAmp(const std::optional<QString> &identifier, ZozavAmpModel model)
{
    // Both values are read again by commonFields() for each event, so a change affects only later
    // events.
    m_ampIdentifier = identifier;
    m_model = model;
}

ZozavEventLog::Fields ZozavEventLog::commonFields() const
{
    // With no amp linked, no common field is added, not even the model.
    if (!m_ampIdentifier)
        return {};
    return {
        { QStringLiteral("amp"), BLELogFields::anonymizedAmpID(*m_ampIdentifier) },
        { QStringLiteral("model"), zozavAmpModelDisplayText(m_model) },
    };
}

void ZozavEventLog::logEvent(const QString &category, const QString &event, const Fields &fields)
{
    // Without a store, no entry is built and the clock is not read.
    if (!m_store)
        return;
    BLELogStore::Entry entry;
    entry.category = category;
    entry.event = event;
    entry.fields = fields;
    const Fields common = commonFields();
    for (auto it = common.cbegin(); it != common.cend(); ++it) {
        // The event's own fields win: a key it already carries, such as the "amp" of a discovery
        // event, is not overwritten.
        if (!entry.fields.contains(it.key()))
            entry.fields.insert(it.key(), it.value());
    }
    entry.timestamp = m_clock.currentDateTime();
    m_store->append(entry);
}
