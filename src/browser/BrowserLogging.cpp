// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BrowserLogging.h"

Q_LOGGING_CATEGORY(lcBrowser, "ampwright.browser")
