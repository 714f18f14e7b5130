// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// "ampwright.amp_views": the amp views and the view environment.
Q_DECLARE_LOGGING_CATEGORY(lcAmpViews)
