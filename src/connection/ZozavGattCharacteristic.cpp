// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavGattCharacteristic.h"

// Only a weak reference to the service is kept, so service() gives null once the service is gone.
ZozavGattCharacteristic::ZozavGattCharacteristic(
    QString uuid, Properties properties, const std::shared_ptr<ZozavGattService> &service)
    : m_uuid(std::move(uuid))
    , m_properties(properties)
    , m_service(service)
{
}
