// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// "ampwright.connection": the Bluetooth manager, the QtBluetooth central and
// its peripherals.
Q_DECLARE_LOGGING_CATEGORY(lcConnection)
