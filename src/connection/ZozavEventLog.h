// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavAmpModel.h"

#include <QMap>
#include <QString>

#include <optional>

class BLELogStore;
class Clock;

// The amp side's way into the Bluetooth diagnostic log: every event is filed
// under one of the categories "connection", "gatt", "transfer" or "decoder",
// stamped with the clock's time, and, while an amp is linked, given the
// fields "amp" (its anonymised identifier) and "model" unless the event has
// its own.  Without a log store nothing is written.
class ZozavEventLog
{
public:
    using Fields = QMap<QString, QString>;

    ZozavEventLog(Clock &clock, BLELogStore *store);

    void logEvent(const QString &category, const QString &event, const Fields &fields = {});

    // The amp the link holds (its platform identifier), or none.
    void setLinkedAmp(const std::optional<QString> &identifier, ZozavAmpModel model);
    // The fields added to every event now.
    Fields commonFields() const;

private:
    Clock &m_clock;
    BLELogStore *m_store;
    std::optional<QString> m_ampIdentifier;
    ZozavAmpModel m_model = ZozavAmpModel::Unknown;
};
