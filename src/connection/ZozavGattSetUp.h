// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavGattCharacteristic.h"
#include "ZozavGattService.h"

#include <QString>

#include <optional>

class ManagerStatus;
class ZozavEventLog;
class ZozavPeripheral;

// The set-up of a connected amp's GATT side: every service and every
// characteristic is discovered; the characteristics "FFC1" (written to) and
// "FFC2" (notifying) of the amp's service "FFC0" are kept, "FFC2" and the
// second service's "FFCA" are subscribed, every other readable
// characteristic is read once.  The connection state becomes `connected` as
// soon as "FFC1" and "FFC2" are known; the link is ready when the amp
// confirms "FFC2" notifications.  Each step answers what the link has to do;
// the link ends itself on a failure.
class ZozavGattSetUp
{
public:
    // The GATT identifiers of the amp.
    static constexpr auto zozavServiceUuid = "FFC0";
    static constexpr auto writeCharacteristicUuid = "FFC1";
    static constexpr auto notifyCharacteristicUuid = "FFC2";
    static constexpr auto secondServiceUuid = "FFC8";
    static constexpr auto secondNotifyCharacteristicUuid = "FFCA";

    // What a change of a characteristic's notification state means for the
    // link.
    struct NotificationOutcome
    {
        enum class Kind {
            // Not the amp's notify characteristic: nothing to do.
            ignored,
            // The amp confirmed "FFC2" notifications: the link is ready.
            ready,
            // "FFC2" notifications could not be switched on: the link ends,
            // with `lastError` when the platform said why.
            failed,
        };
        Kind kind = Kind::ignored;
        std::optional<QString> lastError;
    };

    ZozavGattSetUp(ManagerStatus &status, ZozavEventLog &log);

    // The characteristics kept for the link held; none before its set-up.
    const ZozavGattCharacteristicRef &writeCharacteristic() const { return m_writeChar; }
    const ZozavGattCharacteristicRef &notifyCharacteristic() const { return m_notifyChar; }

    // The peripheral's services were discovered.  Gives the text of a
    // failure that ends the link: the amp's service is not among them.
    std::optional<QString> handleServicesDiscovered(ZozavPeripheral &peripheral);
    // One service's characteristics were discovered.  Gives the text of a
    // failure that ends the link.
    std::optional<QString> handleCharacteristicsDiscovered(
        ZozavPeripheral &peripheral, const ZozavGattServiceRef &service);
    NotificationOutcome handleNotificationState(
        const ZozavGattCharacteristicRef &characteristic, const std::optional<QString> &error);

    // The end of a link: the characteristics kept are dropped.
    void reset();

private:
    ManagerStatus &m_status;
    ZozavEventLog &m_log;
    ZozavGattCharacteristicRef m_writeChar;
    ZozavGattCharacteristicRef m_notifyChar;
};
