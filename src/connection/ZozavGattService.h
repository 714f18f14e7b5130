// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavGattCharacteristic.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One service of a peripheral.  Its characteristic list is absent until the
// peripheral has discovered the characteristics (and stays absent when that
// discovery failed).  Compared by identity, like characteristics.
class ZozavGattService
{
public:
    explicit ZozavGattService(QString uuid);

    // Text form of ZozavGattUuid ("FFC0").
    const QString &uuid() const { return m_uuid; }
    const std::optional<QList<ZozavGattCharacteristicRef>> &characteristics() const
    {
        return m_characteristics;
    }

    // For the peripheral that owns the service.
    void setCharacteristics(std::optional<QList<ZozavGattCharacteristicRef>> characteristics)
    {
        m_characteristics = std::move(characteristics);
    }

private:
    QString m_uuid;
    std::optional<QList<ZozavGattCharacteristicRef>> m_characteristics;
};

using ZozavGattServiceRef = std::shared_ptr<ZozavGattService>;
