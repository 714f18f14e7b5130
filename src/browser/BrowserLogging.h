// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// The tone browser's views ("ampwright.browser").
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
