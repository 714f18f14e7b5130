// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavGattService.h"

ZozavGattService::ZozavGattService(QString uuid)
    : m_uuid(std::move(uuid))
{
}
