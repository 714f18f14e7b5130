// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// "ampwright.app": start-up and shutdown, the renderer choice, the floating
// panel, the tray item, the settings window and the login item.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
// "ampwright.app.LoginView": the sign-in window's lifecycle and sign-in steps.
Q_DECLARE_LOGGING_CATEGORY(lcAppLoginView)
