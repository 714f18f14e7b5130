// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// The tone data model's log ("ampwright.model").
Q_DECLARE_LOGGING_CATEGORY(lcModel)
