// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "ampwright.app")
Q_LOGGING_CATEGORY(lcAppLoginView, "ampwright.app.LoginView")
