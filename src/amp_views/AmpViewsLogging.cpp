// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpViewsLogging.h"

Q_LOGGING_CATEGORY(lcAmpViews, "ampwright.amp_views")
