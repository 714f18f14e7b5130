// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModelLogging.h"

Q_LOGGING_CATEGORY(lcModel, "ampwright.model")
