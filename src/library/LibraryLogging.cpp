// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LibraryLogging.h"

Q_LOGGING_CATEGORY(lcLibrary, "ampwright.library")
Q_LOGGING_CATEGORY(lcLibraryPaging, "ampwright.library.TonesPaging")
