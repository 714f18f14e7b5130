// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// "ampwright.protocol": the amp message protocol (parameter sends).
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
